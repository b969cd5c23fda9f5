/*
 * Arms the removal of temporary files on interrupt, then runs RunPack on the arguments after the
 * program name and returns its result.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "command_table.h"
#include "temporary_files.h"

int main(int argc, char** argv) {
    zelkor::RemoveTemporaryFilesOnInterrupt();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zelkor::RunPack(args, stdout, stderr);
}
