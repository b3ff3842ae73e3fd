/*
 * Turns an answer from the consent dialog into writes of two integer preferences and reads them
 * back, the dialog counting as due while showConsent is 0.
 */
#include "game/progress/consent.h"

#include "game/progress/pref_keys.h"

namespace game {

void record_consent(engine::PrefStore& prefs, ConsentAnswer answer) {
    engine::PrefStore::Batch batch(prefs);
    switch (answer) {
        case ConsentAnswer::Yes:
        case ConsentAnswer::No:
            prefs.set_int(keys::showConsent, 1);
            prefs.set_int(keys::setConsent, answer == ConsentAnswer::Yes ? 1 : 0);
            break;
        // showConsent is left as it is, so a dialog that was due stays due and stored_consent
        // still gives none.
        case ConsentAnswer::Decline: prefs.set_int(keys::setConsent, 0); break;
        case ConsentAnswer::PrivacyOpened: prefs.set_int(keys::showConsent, 1); break;
    }
}

bool consent_dialog_due(const engine::PrefStore& prefs) { return prefs.get_int(keys::showConsent, 0) == 0; }

std::optional<bool> stored_consent(const engine::PrefStore& prefs) {
    if (consent_dialog_due(prefs)) return std::nullopt;
    return prefs.get_int(keys::setConsent, 0) != 0;
}

}  // namespace game
