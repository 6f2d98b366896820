// Writes the seed corpora of the fuzz targets into a folder, one subfolder per target: byte images
// built in code. The real camera photos are added by the script that runs the targets.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string outDir;

void put(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = outDir + "/" + target;
    ::mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

void settingsSeeds() {
    put("settings", "written", "LANGUAGE=KaveloraEN.lng\r\nBACKUP=TRUE\r\nDIAINTERVAL=2\r\n");
    put("settings", "lf_only", "LANGUAGE=KaveloraNL.lng\nBACKUP=FALSE\nDIAINTERVAL=3\n");
    put("settings", "odd", "LANGUAGE=\nBACKUP=true\r\nDIAINTERVAL=9\r\nlanguage=x\r\nLANGUAGE=../etc\r\nDIAINTERVAL=1");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavelora_fuzz_seeds FOLDER\n");
        return 2;
    }
    outDir = argv[1];
    ::mkdir(outDir.c_str(), 0755);
    settingsSeeds();
    return 0;
}
