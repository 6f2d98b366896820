// The CRW reader (CIFF heaps) on arbitrary bytes (see fuzz_container.h for what is checked).
#include "fuzz/fuzz_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavelora::fuzzContainer(data, size, kavelora::FileType::Crw, kavelora::readCrwContainer);
    return 0;
}
