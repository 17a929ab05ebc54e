// Failure texts read the active string table; this program reads them in English.

#include "support/english_texts.h"

namespace {

[[maybe_unused]] const auto* const kEnglish = testing::AddGlobalTestEnvironment(new support::EnglishTexts);

}  // namespace
