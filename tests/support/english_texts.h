#pragma once

// Failure texts and labels come from the active string table. A test program whose
// code reaches them registers this environment so they read English, as a fresh
// run does once the root view has activated it:
//   const auto* kEnglish = testing::AddGlobalTestEnvironment(new support::EnglishTexts);

#include "src/l10n/app_l10n_scope.h"

#include <gtest/gtest.h>

namespace support {

class EnglishTexts final : public testing::Environment {
public:
    void SetUp() override { shell::activateLanguage(shell::Language::en_US); }
};

// Activates a language for one test and English again at its end.
class ScopedLanguage final {
public:
    explicit ScopedLanguage(shell::Language language) { shell::activateLanguage(language); }
    ~ScopedLanguage() { shell::activateLanguage(shell::Language::en_US); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

}  // namespace support
