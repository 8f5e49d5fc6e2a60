// A comment or lyrics text with its language code and description.
#pragma once

#include "runtime/text.h"

class AudioMultiLanguageStringObject {
public:
    AudioMultiLanguageStringObject() = default;
    // The argument order (value first) differs from the declaration order.
    AudioMultiLanguageStringObject(Text value_, Text Language_, Text Description_)
        : Language(std::move(Language_)), value(std::move(value_)), Description(std::move(Description_)) {}

    Text Language;
    Text value;
    Text Description;
};
