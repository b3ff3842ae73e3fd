#pragma once
// IRewardedVideoListener: a script that wants to hear of a completed rewarded video passes
// itself to AdsManager::CallRewardedAd.

namespace game {

class IRewardedVideoListener {
public:
    virtual ~IRewardedVideoListener() = default;
    virtual void RewardedVideoComplete() = 0;
};

}  // namespace game
