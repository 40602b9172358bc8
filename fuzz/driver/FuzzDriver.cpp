// Runs a fuzz target over files without libFuzzer: every file named on the
// command line, and every file inside a folder named there, is fed once.
// Used to replay the corpus in ordinary builds.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

static int runFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput (bytes.data(), bytes.size());
    return 1;
}

int main (int argc, char** argv)
{
    int runs = 0;

    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path path (argv[i]);

        if (std::filesystem::is_directory (path))
        {
            for (auto& entry : std::filesystem::recursive_directory_iterator (path))
                if (entry.is_regular_file())
                    runs += runFile (entry.path());
        }
        else if (std::filesystem::is_regular_file (path))
        {
            runs += runFile (path);
        }
    }

    std::printf ("%d inputs run\n", runs);
    return runs > 0 ? 0 : 1;
}
