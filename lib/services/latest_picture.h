#pragma once

// The one picture request of the instrument views: asks the instrument to publish
// the latest 640x480 picture of a camera and waits for the answer, which it drops.
// The picture itself comes later as a picture message on the live connection.

#include <qcoro/qcorotask.h>

namespace client {

class WyApiClient;

// Never throws but client::Cancelled (the client went meanwhile): a failure is
// written to the debug log as "获取图像失败:<error> , 摄像头 : <camera id>". The
// client must outlive the task.
[[nodiscard]] QCoro::Task<> getLatestPicture(WyApiClient& api, int cameraId);

}  // namespace client
