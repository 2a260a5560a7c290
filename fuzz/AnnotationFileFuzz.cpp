// Reads arbitrary bytes as the annotation file "actAnno.ano": the store's reader must neither crash nor
// read outside the bytes nor take more than a good file's length of them; an annotation it reads is one
// line of at most a string argument's length that writes back to a file that reads the same, and a file
// it names holds no annotation.
#include "AnnotationFile.h"
#include "FileSystem.h"
#include "MethodStore.h"
#include "ParElem.h"
#include "support/Check.h"
#include "support/FuzzRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
const std::string PATH = std::string(MethodStore::ADMIN_FOLDER) + "/" + MethodStore::ANNOTATION_FILE;

void Write(const std::string& bytes)
{
    FILE* file = FileSystem::fopen(FileSystem::FLASH, PATH, "wb");
    Check(file != nullptr);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    Check(FileSystem::fclose(file) && written);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("AnnotationFileFuzz");
    FileSystem::mkdir(FileSystem::FLASH, MethodStore::ADMIN_FOLDER);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Write(bytes);
    MethodStore store(FileSystem::FLASH);
    const std::string annotation = store.readAnnotation();
    // The store reads what a good file can hold and one byte more.
    std::string fault;
    Check(AnnotationFile::read(bytes.substr(0, AnnotationFile::maxSize() + 1), fault) == annotation);
    Check(fault.empty() || annotation.empty());
    if (!fault.empty())
        return 0;
    Check(annotation.size() <= ParElem::MAX_STRING_LENGTH);
    Check(annotation.find_first_of(std::string("\n\0", 2)) == std::string::npos);
    // A carriage return that ends an annotation goes with the line end it stands before.
    if (!annotation.empty() && annotation.back() == '\r')
        return 0;
    store.writeAnnotation(annotation);
    Check(store.readAnnotation() == annotation);
    return 0;
}
