// One picture attached to a tag.
#pragma once

#include <cstdint>

#include "runtime/text.h"

class AudioPictureObject {
public:
    Text Description;
    std::int32_t Type = 0;
    Text RAWPictureData;
    std::int32_t format = 0;
};
