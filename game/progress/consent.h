#pragma once
// The ad-consent answer in the preference store: "showConsent" (0 while the dialog is still to
// be answered), "setConsent" (1 when the player consented) and "Coming_From_OtherScene" (1 skips
// the dialog's check once). One answer is one store transaction.

#include "engine/prefs/pref_store.h"

#include <optional>

namespace game {

enum class ConsentAnswer {
    Yes,            // consents; the dialog is done
    No,             // refuses; the dialog is done
    Decline,        // refuses for now; the dialog comes back at the next start
    PrivacyOpened,  // read the privacy page; the dialog is done without an answer
};

void record_consent(engine::PrefStore& prefs, ConsentAnswer answer);

// The dialog still has to be shown ("showConsent" 0).
bool consent_dialog_due(const engine::PrefStore& prefs);

// The stored answer once the dialog is done ("setConsent" not 0); none while it is due.
std::optional<bool> stored_consent(const engine::PrefStore& prefs);

}  // namespace game
