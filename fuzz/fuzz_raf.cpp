// The RAF reader (its header and the JPEG it points to) on arbitrary bytes (see fuzz_container.h for what is checked).
#include "fuzz/fuzz_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavelora::fuzzContainer(data, size, kavelora::FileType::Raf, kavelora::readRafContainer);
    return 0;
}
