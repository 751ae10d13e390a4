/*
 * Google Test checks for engine vectors and matrices within a tolerance. EXPECT_NEAR does not stop
 * the test, so every component is checked and each failure names its component.
 */
#pragma once

#include "engine/Matrix4.h"
#include "engine/Vector3.h"

#include <gtest/gtest.h>

namespace TestSupport {

// Component-wise EXPECT_NEAR with a trace of which value failed.
inline void ExpectVectorNear(const Brassmoth::Vector3& actual, const Brassmoth::Vector3& expected,
                             float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

inline void ExpectMatrixNear(const Brassmoth::Matrix4& actual, const Brassmoth::Matrix4& expected,
                             float tolerance = 1e-5f) {
    // All 16 elements of m are compared in storage order, and the streamed index names each
    // element that differs.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

}  // namespace TestSupport
