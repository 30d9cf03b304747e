/*
 * Checks that a registry keeps one registrar per name and finds objects by the type they were
 * provided under. Each test builds its own registry, so no registration carries over to the next.
 */
#include "engine/plugin_registry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Greeter {
  virtual ~Greeter() = default;
  virtual std::string greet() = 0;
};
struct Counter {
  int value = 0;
};
struct FixedGreeter : Greeter {
  explicit FixedGreeter(std::string text) : text(std::move(text)) {}
  std::string greet() override { return text; }
  std::string text;
};

TEST(PluginRegistry, OneRegistrarPerNameAndTheOrderOfFirstRequests) {
  PluginRegistry registry;
  Registrar& b = registry.registrarFor("BPlugin");
  Registrar& a = registry.registrarFor("APlugin");
  // Compares addresses: asking for a name again must yield the same registrar, even after another
  // name was added in between.
  EXPECT_EQ(&registry.registrarFor("BPlugin"), &b);
  EXPECT_EQ(a.name(), "APlugin");
  EXPECT_EQ(&a.registry(), &registry);
  EXPECT_EQ(a.view(), nullptr);
  // B before A shows that the names are not sorted, and the repeated request for B adds no second
  // entry.
  EXPECT_EQ(registry.registrationOrder(), (std::vector<std::string>{"BPlugin", "APlugin"}));
}

TEST(PluginRegistry, TypedLookUpFindsWhatWasProvided) {
  PluginRegistry registry;
  EXPECT_EQ(registry.get<Greeter>(), nullptr);
  EXPECT_EQ(registry.providerOf<Greeter>(), "");

  auto greeter = std::make_shared<FixedGreeter>("hello");
  auto counter = std::make_shared<Counter>();
  Registrar& registrar = registry.registrarFor("GreeterPlugin");
  registrar.provide<Greeter>(greeter);
  // With no template argument the type comes from the pointer, so this object is found as Counter.
  registrar.provide(counter);

  ASSERT_NE(registry.get<Greeter>(), nullptr);
  EXPECT_EQ(registry.get<Greeter>()->greet(), "hello");
  EXPECT_EQ(registry.get<Counter>(), counter);
  EXPECT_EQ(registry.get<FixedGreeter>(), nullptr) << "look-up is by the provided interface, not the class";
  EXPECT_EQ(registry.providerOf<Counter>(), "GreeterPlugin");
}

TEST(PluginRegistry, AFakeUnderTheSameNameReplacesTheRealImplementation) {
  PluginRegistry registry;
  registry.registrarFor("GreeterPlugin").provide<Greeter>(std::make_shared<FixedGreeter>("real"));
  // Same name and same interface as the line before: the later object wins, while the name stays
  // listed once.
  registry.registrarFor("GreeterPlugin").provide<Greeter>(std::make_shared<FixedGreeter>("fake"));
  EXPECT_EQ(registry.get<Greeter>()->greet(), "fake");
  EXPECT_EQ(registry.registrationOrder(), (std::vector<std::string>{"GreeterPlugin"}));
}

}  // namespace
}  // namespace engine
