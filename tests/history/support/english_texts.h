// The English resource library as the build made it: the tests that look for words in the
// history's problems read them in English, whatever the built-in table's language.
#pragma once

#include "resources/resource_module.h"

namespace vlx::test {

// Loaded once; lives as long as the test program. A missing library fails the calling test
// and gives a module without strings.
const ResourceModule& EnglishTexts();

}  // namespace vlx::test
