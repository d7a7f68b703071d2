// Fuzz targets that work inside a scratch directory change the working directory, while
// libFuzzer goes on reading and writing its corpus, its crash files and its dictionary by
// the paths it was given: relative ones would then name places inside the scratch
// directory (the corpus is not found, a crash file is lost). Called from
// LLVMFuzzerInitialize, before libFuzzer reads its arguments, this makes them absolute.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace taskora::fuzz {

inline void MakeFuzzerPathsAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    char here[4096];
    if (!argc || !argv || !::getcwd(here, sizeof here)) return;
    const std::string base = std::string(here) + "/";
    auto absolute = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : base + path; };
    // The flags whose value is a path (or, for the artifact prefix, the start of one).
    const char* const pathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=",
                                     "-features_dir=", "-stop_file=", "-mutation_graph_file="};
    args.assign(*argv, *argv + *argc);
    for (size_t i = 1; i < args.size(); ++i) {
        std::string& arg = args[i];
        if (arg.empty()) continue;
        if (arg[0] != '-') {
            arg = absolute(arg);  // a corpus directory or an input file
            continue;
        }
        for (const char* flag : pathFlags) {
            const std::string prefix = flag;
            if (arg.compare(0, prefix.size(), prefix) == 0) arg = prefix + absolute(arg.substr(prefix.size()));
        }
    }
    pointers.clear();
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argv = pointers.data();
}

}  // namespace taskora::fuzz
