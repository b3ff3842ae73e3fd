#pragma once
// ConsentScript: the consent dialog on data use by advertising and analytics, with a link to
// the privacy page. Until the player has answered, the dialog shows at every start of its
// scene and holds the game at time scale 0. The answer is stored ("showConsent",
// "setConsent") and handed to the ad manager, which starts the ad network with it.

#include "engine/core/component.h"

#include <optional>
#include <string>

namespace game {

class ConsentScript final : public engine::Component {
public:
    static constexpr std::string_view class_name = "ConsentScript";
    static void describe(engine::ClassBuilder<ConsentScript>& c);

    std::string PrivacyPolicy;  // the privacy page; the deployment's address when left empty
    engine::Ref<engine::GameObject> dialog;

    // The player's answer as far as ads go: this run's answer when there is one (Decline counts
    // as no for now), else the stored one; none while the dialog is still to be answered.
    static std::optional<bool> answer(const engine::World& world);
    static inline std::optional<bool> answered_this_run;

    bool showConsent() const;     // the dialog is still to be answered
    bool getuserconsent() const;  // "setConsent" is not 0
    void ShowConsentDialog();
    void Yes();
    void No();
    void Decline();
    void openPrivacyPolicy();

protected:
    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void on_quit() override;

private:
    void answered(bool consent, std::string_view prefix);
    bool holding() const;
};

}  // namespace game
