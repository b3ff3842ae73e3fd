#pragma once
// AssetsLoadingScript: the bootstrap. It reads the asset server's manifest, fetches the gameplay
// bundle through the versioned cache (downloading only a missing or outdated copy) with a
// progress bar, keeps the accepted bundle mounted for the whole process, and opens the menu
// (build index 1). Offline it falls back to the cached copy under the remembered hash; with
// neither it says so and tries again 2 s later.
//
// The remembered hash ("AssetBundleHash") is written only once the new bundle has been fetched,
// verified and mounted, so an interrupted download leaves the older cached bundle usable. A
// server error that is not a missing network (a 404, a cut or refused download, a manifest or
// bundle that is not what it claims) takes the offline path with one log line.

#include "engine/assets/loaded_bundle.h"
#include "engine/bundle/content_hash.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AssetBundles;
}

namespace game {

class AssetsLoadingScript final : public engine::Component {
public:
    static constexpr std::string_view class_name = "AssetsLoadingScript";
    static void describe(engine::ClassBuilder<AssetsLoadingScript>& c);

    std::vector<std::string> Instructions;  // tips; only their count is used here
    engine::Ref<engine::Text> ShowText;     // status line
    engine::Ref<engine::Slider> FillBar;    // progress, 0 to 1
    float incrementvalue = 0;
    engine::Ref<engine::Text> percentage;
    // The accepted gameplay bundle, mounted for the rest of the process.
    static inline std::shared_ptr<engine::LoadedBundle> assetBundle;
    std::vector<std::string> sceneNames;

    // A press while an attempt runs (or after one succeeded) starts no second one; a press while a
    // retry is pending starts it at once.
    void LoadDLCButton();
    void DisableInternetPanel();
    void StartDisclaimer();
    void StartLoading();
    void barset();

    engine::Routine LoadDLCFromCache();
    engine::Routine Start_Disclaimer();
    engine::Routine waitforchange();

protected:
    void on_start() override;

private:
    engine::AssetBundles* bundles() const;
    engine::bundle::ContentHash remembered_hash() const;
    // The cached bundle under the remembered hash (or another verified cached copy), else the
    // no-network message and a retry.
    void offline_path(engine::AssetBundles& service);
    void no_connection();
    // Mounts verified bytes and moves on to the menu; false (logged) when they do not open.
    bool accept(engine::AssetBundles& service, const engine::bundle::ContentHash& hash, std::vector<std::uint8_t> bytes,
                bool remember);
    void show_progress(float progress);
    void say(std::string_view text);

    bool attempting_ = false;  // an attempt runs or has accepted a bundle: a second press starts none
};

}  // namespace game
