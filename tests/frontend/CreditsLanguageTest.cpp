#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "frontend/CreditsLanguage.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

struct Roll {
  test::UiFixture ui;
  SceneObject* view = nullptr;
  ScrollView* scroll = nullptr;
  CreditsLanguage* language = nullptr;

  Roll() {
    view = ui.engine().instantiate(Engine::current().resources().loadTemplate("Credits"), &ui.canvas().object());
    scroll = view->component<ScrollView>();
    language = view->component<CreditsLanguage>();
    ui.h().step();
  }
  SceneObject* content() const { return scroll->content.get(); }
  int shownCount() const {
    int shown = 0;
    for (std::size_t i = 0; i < view->childCount(); ++i) shown += view->child(i)->isActive() ? 1 : 0;
    return shown;
  }
};

// A language chosen while the credits roll switches their text at once and starts it at the top;
// reopening them after a change of language shows the new one.
TEST(CreditsLanguageTest, TheShownTextFollowsTheLanguage) {
  GameConfig::CurrentLanguage = 0;
  Roll r;
  ASSERT_NE(r.language, nullptr);
  EXPECT_EQ(r.content(), r.language->English.get());
  EXPECT_EQ(r.shownCount(), 1);
  r.scroll->setNormalizedPosition({0, 0.4f});

  GameConfig::CurrentLanguage = 1;
  Events::instance().Raise(LanguageChangeEvent{});
  EXPECT_EQ(r.content(), r.language->Tamil.get());
  EXPECT_TRUE(r.content()->isActive());
  EXPECT_EQ(r.shownCount(), 1);
  EXPECT_NEAR(r.scroll->normalizedPosition().y, 1, 1e-3);

  r.view->setActive(false);
  GameConfig::CurrentLanguage = 2;
  Events::instance().Raise(LanguageChangeEvent{});
  EXPECT_EQ(r.content(), r.language->Tamil.get()) << "hidden, it waits until it is shown";
  r.view->setActive(true);
  EXPECT_EQ(r.content(), r.language->Hindi.get());
  EXPECT_EQ(r.shownCount(), 1);

  // A number that is no language shows the English credits.
  GameConfig::CurrentLanguage = 7;
  Events::instance().Raise(LanguageChangeEvent{});
  EXPECT_EQ(r.content(), r.language->English.get());
  EXPECT_EQ(r.ui.h().warnings(), 0);
  GameConfig::CurrentLanguage = 0;
}

}  // namespace
}  // namespace bw
