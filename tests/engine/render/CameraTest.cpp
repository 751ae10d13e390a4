#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

// A camera whose matrices the test sets, to check what the base derives.
class FixedCamera : public Camera {
public:
    FixedCamera() : Camera(0) {}
    void SetMatrices(const Matrix4& projection, const Matrix4& view) {
        projectionMatrix = projection;
        viewMatrix = view;
    }
};

}  // namespace

TEST(CameraTest, UpdateDerivesTheAxesAndTheFrustumFromTheMatrices) {
    FixedCamera camera;
    EXPECT_EQ(camera.nearPlane, 1.0f);
    EXPECT_EQ(camera.farPlane, 1000.0f);
    EXPECT_EQ(camera.fieldOfView, 1.5707964f);
    EXPECT_EQ(camera.orientation.w, 1.0f);

    // A view turned 90 degrees about z, with a z column of length 2.
    Matrix4 view;
    view[0] = 0;
    view[1] = -1;
    view[4] = 1;
    view[5] = 0;
    view[10] = 2;
    camera.SetMatrices(Matrix4(), view);
    camera.Update();
    EXPECT_FALSE(camera.GetXAxis().NotEquals(Vector3(0, 1, 0)));
    EXPECT_FALSE(camera.GetYAxis().NotEquals(Vector3(-1, 0, 0)));
    EXPECT_FALSE(camera.GetZAxis().NotEquals(Vector3(0, 0, 1)));

    // Identity projection: the frustum is the unit cube, scaled by the view.
    EXPECT_TRUE(camera.GetFrustum().ContainsSphere(BoundingBox(Vector3(0, 0, 0.4f), Vector3(0, 0, 0.4f))));
    EXPECT_FALSE(camera.GetFrustum().ContainsSphere(BoundingBox(Vector3(0, 0, 0.6f), Vector3(0, 0, 0.6f))));
}

TEST(CameraTest, WorldTransformMarksTheCameraAttached) {
    FixedCamera camera;
    EXPECT_FALSE(camera.IsAttached());
    camera.SetWorldTransform(MatrixTranslation(Vector3(0.0002f, 0, 0)));
    EXPECT_TRUE(camera.IsAttached());
    camera.SetWorldTransform(MatrixTranslation(Vector3(0.00005f, 0, 0)));
    EXPECT_FALSE(camera.IsAttached());
    EXPECT_TRUE(camera.GetAttachPreTransform().IsIdentity());
}
