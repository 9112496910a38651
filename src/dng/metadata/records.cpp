#include "dng/metadata/records.h"

#include <algorithm>

namespace korvo::dng {

bool KorvoDngDateTime::isValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 &&
           minute <= 59 && second <= 59;
}

bool KorvoDngDateTime::parse(const char* text) {
    for (uint32_t* field : {&year, &month, &day, &hour, &minute, &second}) {
        while (*text == ' ' || *text == ':') ++text;
        uint64_t value = 0;  // saturates, so that a long run of digits cannot wrap into range
        for (; *text >= '0' && *text <= '9'; ++text)
            value = std::min<uint64_t>(value * 10 + (*text - '0'), UINT32_MAX);
        *field = static_cast<uint32_t>(value);
    }
    return isValid();
}

}  // namespace korvo::dng
