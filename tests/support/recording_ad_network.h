#pragma once
// An ad network for tests that shows whatever it is asked to, at once, and notes each show as
// "interstitial OnPause", "rewarded onReward" or "banner MainMenu" with the real time it came.
// Loads are noted as "load interstitial" / "load rewarded". Registers itself as the world's
// AdNetwork service.

#include "engine/core/world.h"
#include "game/services/ad_placement.h"
#include "sdk/ads/ad_network.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

class RecordingAdNetwork final : public sdk::AdNetwork {
public:
    struct Note {
        std::string what;
        double real_time = 0;
    };

    explicit RecordingAdNetwork(engine::World& world) : world_(world) { world_.set_service<sdk::AdNetwork>(this); }
    ~RecordingAdNetwork() override {
        if (world_.service<sdk::AdNetwork>() == this) world_.set_service<sdk::AdNetwork>(nullptr);
    }

    void initialise(bool consent) override { note(std::string("init ") + (consent ? "true" : "false")); }
    void set_consent(bool consent) override { note(std::string("consent ") + (consent ? "true" : "false")); }
    bool interstitial_available(int) override { return interstitials; }
    void load_interstitial(int) override { note("load interstitial"); }
    void show_interstitial(int p) override { note("interstitial " + name(p)); }
    bool rewarded_available(int) override { return rewarded; }
    void load_rewarded(int) override { note("load rewarded"); }
    void show_rewarded(int p) override { note("rewarded " + name(p)); }
    std::unique_ptr<sdk::AdBanner> create_banner() override { return std::make_unique<Banner>(*this); }
    void hide_all() override { note("hide all"); }

    // Shows of one kind ("interstitial", "banner", ...), in order, as "kind Placement".
    std::vector<std::string> shows() const {
        std::vector<std::string> out;
        for (const Note& n : notes)
            if (n.what.rfind("interstitial ", 0) == 0 || n.what.rfind("banner ", 0) == 0 || n.what.rfind("rewarded ", 0) == 0)
                out.push_back(n.what);
        return out;
    }
    // The real time of the first show at a placement; -1 when none.
    double time_of(const std::string& placement) const {
        for (const Note& n : notes)
            if (n.what.size() > placement.size() && n.what.ends_with(" " + placement)) return n.real_time;
        return -1;
    }

    bool interstitials = true;  // what is_available answers
    bool rewarded = true;
    std::vector<Note> notes;

private:
    class Banner final : public sdk::AdBanner {
    public:
        explicit Banner(RecordingAdNetwork& network) : network_(network) {}
        void show(int p) override { network_.note("banner " + name(p)); }
        void hide() override { network_.note("hide banner"); }

    private:
        RecordingAdNetwork& network_;
    };

    static std::string name(int p) { return std::string(game::placement_name(p)); }
    void note(std::string what) { notes.push_back({std::move(what), world_.time().real}); }

    engine::World& world_;
};

}  // namespace test
