/*
 * Decides at scene start whether the consent dialog is due, pauses the game while it is up, and
 * turns a button press into a stored answer. Yes, No and Decline each hide the dialog, set the
 * time scale to 1, record the answer in the preferences and end in answered(), which keeps it for
 * this run and tells the ad manager. Other code reads the result through the static answer().
 */
#include "game/services/consent_script.h"

#include "engine/core/external_pages.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/deployment.h"
#include "game/progress/consent.h"
#include "game/progress/pref_keys.h"
#include "game/services/ads_manager.h"

namespace game {

void ConsentScript::describe(engine::ClassBuilder<ConsentScript>& c) {
    c.field("PrivacyPolicy", &ConsentScript::PrivacyPolicy)
        .field("dialog", &ConsentScript::dialog).required()
        .method("ShowConsentDialog", &ConsentScript::ShowConsentDialog)
        .method("Yes", &ConsentScript::Yes)
        .method("No", &ConsentScript::No)
        .method("Decline", &ConsentScript::Decline)
        .method("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy);
}

std::optional<bool> ConsentScript::answer(const engine::World& world) {
    // This run's answer goes first: after Decline it is false, whatever the preferences hold.
    // Being static, it also outlives the scene.
    if (answered_this_run) return answered_this_run;
    if (const engine::PrefStore* prefs = world.prefs()) return stored_consent(*prefs);
    return std::nullopt;
}

void ConsentScript::on_create() {
    // An address set in the scene wins. With neither that nor a Deployment service it stays empty,
    // and openPrivacyPolicy only logs.
    if (PrivacyPolicy.empty())
        if (const auto* deployment = world().service<Deployment>()) PrivacyPolicy = deployment->privacy_page;
}

bool ConsentScript::showConsent() const {
    const engine::PrefStore* prefs = world().prefs();
    // Without a preference store nothing can be remembered, so the dialog counts as due.
    return !prefs || consent_dialog_due(*prefs);
}

bool ConsentScript::getuserconsent() const {
    const engine::PrefStore* prefs = world().prefs();
    return prefs && prefs->get_int(keys::setConsent, 0) != 0;
}

void ConsentScript::on_start() {
    engine::PrefStore* prefs = world().prefs();
    world().time().scale = showConsent() ? 0.0f : 1.0f;
    // At 0 this start sets the dialog's visibility; at 1 it leaves the dialog alone and uses the
    // flag up below, so the next start handles the dialog again.
    const int coming_from_other_scene = prefs ? prefs->get_int(keys::Coming_From_OtherScene, 0) : 0;
    if (coming_from_other_scene == 0) {
        if (dialog) dialog->set_active(showConsent());
        if (!showConsent()) {
            if (getuserconsent())
                engine::log::info("Consent Given as True");
            else
                engine::log::info("Consent Given as False");
        }
        engine::log::info("Initailizing start called...");
    }
    if (coming_from_other_scene == 1 && prefs) prefs->set_int(keys::Coming_From_OtherScene, 0);
}

// While the dialog is up the game stays at time scale 0, whoever set it back meanwhile.
void ConsentScript::on_frame() {
    if (holding()) world().time().scale = 0;
}

bool ConsentScript::holding() const { return dialog && dialog->active_in_hierarchy(); }

void ConsentScript::on_quit() {
    engine::PrefStore* prefs = world().prefs();
    // Clears a flag no scene start has used up, so it does not carry over into the next run.
    if (prefs && prefs->get_int(keys::Coming_From_OtherScene, 0) == 1) prefs->set_int(keys::Coming_From_OtherScene, 0);
}

void ConsentScript::ShowConsentDialog() {
    if (dialog) dialog->set_active(true);
}

void ConsentScript::Yes() {
    world().time().scale = 1;
    // The dialog has to be hidden along with the scale change, since on_frame puts the scale back
    // to 0 as long as it is active.
    if (dialog) dialog->set_active(false);
    if (engine::PrefStore* prefs = world().prefs()) record_consent(*prefs, ConsentAnswer::Yes);
    answered(true, "Consent: Yes pressed Consent Given ");
}

void ConsentScript::No() {
    world().time().scale = 1;
    if (dialog) dialog->set_active(false);
    if (engine::PrefStore* prefs = world().prefs()) record_consent(*prefs, ConsentAnswer::No);
    answered(false, "Consent: No pressed Consent Given ");
}

void ConsentScript::Decline() {
    if (dialog) dialog->set_active(false);
    if (engine::PrefStore* prefs = world().prefs()) record_consent(*prefs, ConsentAnswer::Decline);
    world().time().scale = 1;
    answered(false, "Consent: Decline pressed Consent Given ");
}

void ConsentScript::answered(bool consent, std::string_view prefix) {
    engine::log::info("{}{}", prefix, consent ? 1 : 0);
    // Set before the ad manager is told, so a call to answer() from there already gets the new
    // value.
    answered_this_run = consent;
    if (AdsManager::Instance) AdsManager::Instance->ConsentGiven(consent);
}

void ConsentScript::openPrivacyPolicy() {
    // Recorded even when no page can be opened below. This is not an answer: the dialog stays up
    // and answered_this_run is untouched.
    if (engine::PrefStore* prefs = world().prefs()) record_consent(*prefs, ConsentAnswer::PrivacyOpened);
    auto* pages = world().service<engine::ExternalPages>();
    if (!pages || PrivacyPolicy.empty()) {
        engine::log::info("ConsentScript: no page service or no privacy address to open");
        return;
    }
    pages->open(PrivacyPolicy);
}

}  // namespace game
