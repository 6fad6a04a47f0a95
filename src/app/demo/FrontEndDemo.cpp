/*
 * Runs the showcase on two independent timers, both started on the first frame: with the default
 * delays the language is picked at 1 and the credits replace the title at 7.
 */
#include "app/demo/FrontEndDemo.h"

#include "frontend/LanguageSelect.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void FrontEndDemo::onFirstFrame() {
  if (!chooser || !title || !credits) {
    Log::warning("The front-end demo needs its chooser, title and credits");
    return;
  }
  credits->setActive(false);
  // A saved language only drops the first timer; the credits still come at their own delay.
  if (!LanguageSelect::HasSavedLanguage()) callAfter(&FrontEndDemo::choose, chooseAfter);
  callAfter(&FrontEndDemo::showCredits, creditsAfter);
}

// A player who got there first keeps their own choice.
void FrontEndDemo::choose() {
  // The references are resolved again when a timer fires, since an object present on the first
  // frame may be gone by then.
  LanguageSelect* c = chooser.get();
  if (c && c->object().isActiveInTree()) c->ChooseLanguage(language);
}

void FrontEndDemo::showCredits() {
  if (SceneObject* t = title.get()) t->setActive(false);
  if (SceneObject* c = credits.get()) c->setActive(true);
}

BW_COMPONENT(FrontEndDemo) {
  d.base<Behaviour>();
  d.field("chooser", &FrontEndDemo::chooser);
  d.field("language", &FrontEndDemo::language).range(0, 2);
  d.field("chooseAfter", &FrontEndDemo::chooseAfter).range(0, 60);
  d.field("title", &FrontEndDemo::title);
  d.field("credits", &FrontEndDemo::credits);
  d.field("creditsAfter", &FrontEndDemo::creditsAfter).range(0, 600);
}

}  // namespace bw
