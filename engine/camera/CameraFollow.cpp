#include "engine/camera/CameraFollow.h"

namespace eng {

void CameraFollow::Snap() {}

void CameraFollow::LateUpdate() {}

}  // namespace eng
