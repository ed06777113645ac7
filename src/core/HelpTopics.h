/*
 * Names the help pages as compile-time constants. The pages the code opens directly get their own
 * names, and kAll gathers those twelve with the 26 tool pages into one list of every page the help
 * folder must provide. A name becomes a file path only through HelpPageFile, which adds the folder
 * and ".htm". The array's size must equal the number of names: more would not compile, and fewer
 * would leave empty names at the end.
 */
#pragma once

#include <array>
#include <string_view>

// The names of the help pages the program opens (each a file "<name>.htm" in the help folder).
namespace HelpTopics {

// The contents page: HtmlHelpAvailable tests for it and the help window's contents button loads
// it.
inline constexpr std::string_view kWelcome = "Welcome_to_Vimbrel";
inline constexpr std::string_view kUserInterface = "About_the_Vimbrel_user_interface";
inline constexpr std::string_view kImageEditors = "Configuring_image_editors";
inline constexpr std::string_view kCommonOptions = "Common_options";
inline constexpr std::string_view kViewerOptions = "Viewer_window_options";
inline constexpr std::string_view kAssociations = "Associating_images";
inline constexpr std::string_view kConfirmations = "Confirmation_options";
inline constexpr std::string_view kCopyMove = "Copying_and_moving_files";
inline constexpr std::string_view kPrinting = "Printing_images";
inline constexpr std::string_view kScanning = "Scanning_images";
inline constexpr std::string_view kEditing = "Editing_images";
inline constexpr std::string_view kImageEditor = "Working_in_Image_Editor";

// Every page, the editor's tool pages among them; the help folder must hold each.
inline constexpr std::array<std::string_view, 38> kAll { kWelcome, kUserInterface, kImageEditors, kCommonOptions,
    kViewerOptions, kAssociations, kConfirmations, kCopyMove, kPrinting, kScanning, kEditing, kImageEditor,
    "Changing_RGB_values", "Changing_HSL_values", "Adjusting_image_brightness", "Automatic_image_enhancement1",
    "Automatic_image_enhancement2", "Automatic_image_enhancement3", "Automatic_image_sharpening",
    "Automatic_white_balancing", "Cropping_an_image", "Applying_a_Bump_mapping_effect", "Applying_a_Shadow_effect",
    "Applying_a_Wave_effect", "Applying_a_Lens_effect", "Applying_a_Negative_effect", "Applying_an_Edges_effect",
    "Applying_a_Sepia_effect", "Equalizing_image_colors", "Gamma_correction", "Removing_red_eye", "Resizing_an_image",
    "Rotating_an_image", "Flipping_an_image", "Selection_an_image", "Sharpness_tool", "Unsharp_Mask_tool",
    "Blurring_an_image" };

} // namespace HelpTopics
