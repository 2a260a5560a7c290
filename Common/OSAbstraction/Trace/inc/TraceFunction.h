#pragma once

class StringTokenizer;

// A shell-callable trace function: a static object with a usage text of the form
// "Name(args) - help" and a handler that takes the argument tokenizer and answers 0 for success or 1
// for a parameter error. It registers itself before main; "flist" lists it, "call" and "xcall" run it.
// Any thread may run a function; functions are made before main.
class TraceFunction
{
public:
    static constexpr int SUCCESS = 0;
    static constexpr int PARAMETER_ERROR = 1;

    typedef int (*Handler)(StringTokenizer& arguments);

    TraceFunction(Handler handler, const char* usage);
    TraceFunction(const TraceFunction&) = delete;
    TraceFunction& operator=(const TraceFunction&) = delete;

    const char* getUsage() const { return usage; }
    int call(StringTokenizer& arguments) const { return handler(arguments); }

private:
    Handler handler;
    const char* usage;
};
