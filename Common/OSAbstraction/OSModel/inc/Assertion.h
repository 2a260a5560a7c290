#pragma once

// Fatal reports of the firmware: a failed assertion (source file and line) or a panic (source file,
// line and a text). Both go to an installable handler; the report returns to its caller once a handler
// has answered non-zero, so code after a report runs only under a handler that returns.

// Answers non-zero when the report has been dealt with; zero asks to be called again.
typedef int (*AssertionHandler)(const char* file, int line);
typedef int (*PanicHandler)(const char* file, int line, const char* text);

// Calls the installed assertion handler until it answers non-zero, then returns.
void assertFailed(const char* file, int line);
// Calls the installed panic handler until it answers non-zero, then returns.
void panic(const char* file, int line, const char* text);

// The platform's fatal-error routine: ends the program at once with code as its exit status; info
// is the further word a target keeps for its post-mortem.
[[noreturn]] void fatalError(int code, int info);

void setAssertionHandler(AssertionHandler handler);
void setPanicHandler(PanicHandler handler);
bool isDefaultAssertionHandler();
bool isDefaultPanicHandler();

// Stops in an attached debugger, then answers 1: the program goes on.
int defaultAssertionHandler(const char* file, int line);
// Stops in an attached debugger, then ends the program with exit status 0xDEADBEEB.
int defaultPanicHandler(const char* file, int line, const char* text);

// Exit status of a program ended by the default panic handler.
constexpr unsigned int PANIC_EXIT_STATUS = 0xDEADBEEB;

#define ASSERT(condition) ((condition) ? (void)0 : assertFailed(__FILE__, __LINE__))
#define PANIC(text) panic(__FILE__, __LINE__, (text))
