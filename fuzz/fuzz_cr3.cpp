// The CR3 reader (Canon's ISO boxes with CMT blocks and header times) on arbitrary bytes (see fuzz_container.h for what is checked).
#include "fuzz/fuzz_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavelora::fuzzContainer(data, size, kavelora::FileType::Cr3, kavelora::readCr3Container);
    return 0;
}
