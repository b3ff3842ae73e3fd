#pragma once
// AdNetwork: the ad-mediation layer as the game sees it, small enough for a phone network's
// SDK to sit behind it. A placement is the integer the game passes; the network never needs
// to know what it means. A world service: world.service<sdk::AdNetwork>().
//
// Nothing is requested before initialise(): the game calls it once it knows the player's
// consent. Without consent a network shows non-personalised ads only.

#include "sdk/ads/ad_event.h"

#include <memory>

namespace sdk {

// One banner view: created with the network's default size and position, shown at a
// placement, hidden. Dropping the view takes its banner off the screen.
class AdBanner {
public:
    virtual ~AdBanner() = default;
    virtual void show(int placement) = 0;
    virtual void hide() = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Starts the network; `consent` is the player's answer on personalised advertising.
    // `initialised` follows when it is ready.
    virtual void initialise(bool consent) = 0;
    // The player changed the answer after initialise.
    virtual void set_consent(bool consent) = 0;

    virtual bool interstitial_available(int placement) = 0;
    virtual void load_interstitial(int placement) = 0;
    virtual void show_interstitial(int placement) = 0;

    virtual bool rewarded_available(int placement) = 0;
    virtual void load_rewarded(int placement) = 0;
    virtual void show_rewarded(int placement) = 0;

    virtual std::unique_ptr<AdBanner> create_banner() = 0;
    // Takes every ad the network shows off the screen.
    virtual void hide_all() = 0;

    AdEvent<> initialised;
    AdEvent<int> interstitial_load_failed;  // the placement the load was for
    AdEvent<int> interstitial_closed;       // the placement it was shown at
    AdEvent<int> rewarded_completed;        // the placement it was shown at

    // Everyone subscribed to the four events (a leak shows here first).
    std::size_t subscribers() const {
        return initialised.size() + interstitial_load_failed.size() + interstitial_closed.size() +
               rewarded_completed.size();
    }
};

}  // namespace sdk
