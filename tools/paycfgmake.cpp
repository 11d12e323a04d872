// Writes the packed pay configuration: the JSON document of the first file,
// encrypted with the deployment's pay-configuration key, into the second.
//   paycfgmake SOURCE.json OUT/payconfig.json
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/FileUtils.h"
#include "pay/PayConfig.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: paycfgmake SOURCE.json OUT.json\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "paycfgmake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string bytes = PayConfig::encryptDocument(text);
    if (bytes.empty() || PayConfig::decryptDocument(bytes).compare(0, text.size(), text) != 0) {
        std::fprintf(stderr, "paycfgmake: cannot encrypt %s\n", argv[1]);
        return 1;
    }
    if (!eng::FileUtils::getInstance()->writeFileAtomically(argv[2], bytes)) {
        std::fprintf(stderr, "paycfgmake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
