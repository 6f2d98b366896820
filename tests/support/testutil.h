// Test helpers: a temporary folder that removes itself, file bytes, the samples folder, running the CLI.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavelora::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

void writeBytes(const std::string& path, std::string_view bytes);
std::string readBytes(const std::string& path);  // empty when unreadable
bool exists(const std::string& path);

// The folder of real camera samples, or empty when it is not beside the checkout.
std::string samplesDir();

struct RunResult {
    int status = -1;       // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};
// Runs a program with arguments (no shell) and collects its output.
RunResult run(const std::vector<std::string>& argv);
// Runs kavelora-cli with arguments.
RunResult runCli(const std::vector<std::string>& args);

// Sets the machine's zone (TZ) while it lives, for this process and the programs it runs.
class ScopedZone {
public:
    explicit ScopedZone(const char* tz);
    ~ScopedZone();
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace kavelora::test
