// velto-keywords: writes the keyword reference of the script dialects to a file, or to standard output.

#include <fstream>
#include <iostream>

#include "keyword_reference.h"
#include "library.h"

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << "Usage: velto-keywords [FILE]   (docs/keywords.md in the source tree)\n";
        return 2;
    }
    velto::AttachLibrary();
    const std::string reference = velto::KeywordReference();
    velto::DetachLibrary();
    if (argc == 1) {
        std::cout << reference;
        return 0;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << reference;
    if (!file.flush()) {
        std::cerr << "velto-keywords: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
