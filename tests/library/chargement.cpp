// The units start as the library's load starts them, once for the program.
#include <gtest/gtest.h>

#include "library/Demarrage.h"

namespace {
class Chargement : public ::testing::Environment {
 public:
  void SetUp() override { library::DemarrerUnites(); }
  void TearDown() override { library::ArreterUnites(); }
};
const auto* const kChargement = ::testing::AddGlobalTestEnvironment(new Chargement);
}  // namespace
