#pragma once
// Camera_321: the intro camera. Half a second after the level starts it leaves its parent
// (staying where it is), and `secondWaitTime` later it hands over to the race camera.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class Camera_321 : public engine::Component {
public:
    static constexpr std::string_view class_name = "Camera_321";
    static void describe(engine::ClassBuilder<Camera_321>& c);

    engine::Ref<engine::GameObject> mainCamera;  // the race camera's object
    float secondWaitTime = 4;                    // scaled seconds after the detach

protected:
    void on_start() override;

private:
    engine::Routine _wait();
};

}  // namespace game
