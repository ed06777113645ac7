#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace vimbrel::mainwindow {

// The main window's stored layout: state, bounds, panel sizes and which pages show. Stored as the
// 52-byte little-endian binary value "ProgState"; the defaults are the window's standard layout.
struct ProgState {
    static constexpr int kSize = 52;

    std::uint8_t windowState = 0; // 0 normal, 1 minimised, 2 maximised
    std::int32_t left = 13;
    std::int32_t top = 54;
    std::int32_t width = 1011;
    std::int32_t height = 662;
    std::int32_t upHeight = 432;
    std::int32_t rightWidth = 223;
    std::int32_t leftWidth = 254;
    bool leftShown = true;
    bool rightShown = false;
    std::array<bool, 4> leftTabs { true, false, false, false }; // Folders, Albums, TimeLine, Search
    std::array<bool, 3> rightTabs { false, false, false }; // File Info, ImageBoard, Filters
    std::int32_t rightPage = 0;
    std::int32_t leftPage = 0;

    QByteArray encode() const;
    // Empty when the value is not exactly kSize bytes long.
    static std::optional<ProgState> decode(const QByteArray &bytes);

    bool operator==(const ProgState &) const = default;
};

} // namespace vimbrel::mainwindow
