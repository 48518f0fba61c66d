// What stands in front of the simulated camera: a scene that knows nothing of cells or wiring.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// The light on each point of a scene, per microsecond of exposure. Points are whole columns from
// the left and whole rows from the bottom; the sensor's two halves sit apart, so a row of the
// scene is wider than a row of cells.
class CameraScene {
public:
    static constexpr int width = 133;  // 128 pixels plus the gap between the sensor's halves
    static constexpr int height = 256;

    virtual ~CameraScene() = default;
    // The light that is the same at every moment.
    virtual double stillLight(int x, int y) const = 0;
    // The light of what moves, where it covers the point at that moment; nothing elsewhere.
    virtual std::optional<double> movingLight(int x, int y, std::uint64_t atUs) = 0;
};

// The scene the camera shows where nothing else is put in front of it, deterministic in time and
// made for the start exposure and its series: a step wedge of broad patches, a wall in a smooth
// gradient with a ball crossing it, and fine detail.
class StudioScene final : public CameraScene {
public:
    // Held still, the ball stops where it stood at that moment, so that two pictures of the same
    // exposure, taken on clocks that do not agree, show the same scene.
    explicit StudioScene(std::optional<std::uint64_t> heldAtMs = std::nullopt)
        : heldAtMs_(heldAtMs) {}
    double stillLight(int x, int y) const override;
    std::optional<double> movingLight(int x, int y, std::uint64_t atUs) override;

private:
    std::optional<std::uint64_t> heldAtMs_;
    std::uint64_t ballStepMs_ = ~std::uint64_t{0};  // the time step of the ball's place below
    double ballX_ = 0;
};

}  // namespace pc
