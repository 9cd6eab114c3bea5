#include "tests/settings_store/PlatformSupport.h"

#include <sodium.h>

namespace store_test {

std::vector<unsigned char> BlockOfAnotherKey(std::string_view password) {
    if (sodium_init() < 0)
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    randombytes_buf(key, sizeof key);
    std::vector<unsigned char> block(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                     password.size());
    block[0] = 1; // the version of the blocks that the backend writes
    unsigned char* nonce = block.data() + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                          nonce, key);
    return block;
}

} // namespace store_test
