#pragma once

// Failure texts and labels come from the active string table. Every test program
// registers this environment (in its main), so they read English.

#include "base/l10n/app_l10n_scope.h"

#include <gtest/gtest.h>

namespace support {

class EnglishTexts final : public testing::Environment {
public:
    void SetUp() override { l10n::activateLanguage(l10n::Language::en_US); }
};

// Activates a language for one test and English again at its end.
class ScopedLanguage final {
public:
    explicit ScopedLanguage(l10n::Language language) { l10n::activateLanguage(language); }
    ~ScopedLanguage() { l10n::activateLanguage(l10n::Language::en_US); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

}  // namespace support
