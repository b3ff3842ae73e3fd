#pragma once
// HouseAdNetwork: the desktop back end of AdNetwork, a house-ad network of its own. Loads
// finish after the layer's `load_delay` of real time and find an ad at its `fill_rate`; an
// interstitial is a full-screen panel whose close button appears after `close_delay`; a
// rewarded video is a panel with a progress bar that completes after `video_seconds` and can
// be closed early, with no reward; the banner is a strip at the bottom centre that leaves the
// race controls (accelerator bottom right, gear buttons left) free. One interstitial and one
// rewarded video are held at a time, for any placement. Without consent only
// non-personalised house ads are shown, and the journal and the log say so.
//
// The panels are the objects of prefabs/ads/house_ads.json, made at initialise() and kept
// across scenes. Every request, show, close and reward goes to the AdJournal (ads.jsonl).
// Draws for the fill rate come from the network's own generator, so ads never change the
// game's random sequence. Registers itself as the world's AdNetwork service.

#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "sdk/ads/ad_journal.h"
#include "sdk/ads/ad_network.h"
#include "sdk/ads/house_ad_layer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace sdk {

class HouseAdNetwork final : public AdNetwork {
public:
    // The placement's name for the journal ("OnPause"); the number itself when empty.
    using PlacementNames = std::function<std::string(int placement)>;
    static constexpr std::string_view prefab = "prefabs/ads/house_ads.json";

    HouseAdNetwork(engine::World& world, const std::filesystem::path& data_folder, PlacementNames names = {});
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    void initialise(bool consent) override;
    void set_consent(bool consent) override;
    bool interstitial_available(int placement) override;
    void load_interstitial(int placement) override;
    void show_interstitial(int placement) override;
    bool rewarded_available(int placement) override;
    void load_rewarded(int placement) override;
    void show_rewarded(int placement) override;
    std::unique_ptr<AdBanner> create_banner() override;
    void hide_all() override;

    bool started() const { return initialised_; }
    // The layer, made on first use; null (logged once) when the prefab cannot be made.
    HouseAdLayer* layer();
    const AdJournal& journal() const { return journal_; }

    // From the layer: its frame tick and its close buttons.
    void tick();
    void close_interstitial();
    void close_rewarded();

private:
    class Banner;
    struct Load {
        bool pending = false;
        double due = 0;  // real time
        int placement = 0;
    };
    enum class Showing { none, interstitial, rewarded };

    void show_banner(std::uint64_t id, int placement);
    void hide_banner(std::uint64_t id);
    void request(Load& load, bool ready, std::string_view format, int placement);
    // Takes the held ad (`ready`) for a show at `placement` and journals it; null, journalled as
    // refused, when none is held or another ad is on screen.
    HouseAdLayer* begin_show(bool& ready, Showing showing, std::string_view format, int placement);
    // True when the load finished this tick; `filled` says whether it found an ad.
    bool finish(Load& load, bool& ready, std::string_view format);
    void refresh_state();
    engine::Value::Object about(std::string_view format, int placement) const;
    std::string name_of(int placement) const;
    bool refuse_before_initialise(std::string_view what) const;

    engine::World& world_;
    AdJournal journal_;
    PlacementNames names_;
    engine::Random random_;
    engine::Ref<HouseAdLayer> layer_;
    bool layer_failed_ = false;
    std::shared_ptr<HouseAdNetwork*> self_;  // banners watch it: a banner may outlive the network

    bool initialise_pending_ = false;
    bool initialised_ = false;
    bool consent_ = false;
    Load interstitial_load_, rewarded_load_;
    bool interstitial_ready_ = false;
    bool rewarded_ready_ = false;
    Showing showing_ = Showing::none;
    int shown_placement_ = 0;
    double shown_at_ = 0;  // real time
    bool reward_given_ = false;
    std::uint64_t banner_shown_ = 0;  // the view on screen, 0 for none
    std::uint64_t next_banner_ = 0;
};

}  // namespace sdk
