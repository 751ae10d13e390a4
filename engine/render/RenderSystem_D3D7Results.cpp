// The texts CheckResult logs for the layer's failure codes.

#include "engine/render/RenderSystem_D3D7.h"

#include <cstdint>

namespace Brassmoth {

namespace {

// Pairs one result code with the text CheckResult logs for it. ResultText takes the first entry
// whose code matches, so if a code were ever listed twice, only its earlier text would show.
struct ResultEntry {
    // Held as an unsigned 32-bit value, so both the DirectDraw(n) codes and the general codes
    // written as 0x8... literals fit. ResultText converts the incoming Result to this type before
    // it compares.
    std::uint32_t code;
    // Points to a string literal, which has static storage. ResultText can therefore build its
    // returned std::string from it at any time without any lifetime concern.
    const char* text;
};

// Builds a DirectDraw code by adding n to a fixed base, at compile time since the function is
// constexpr. For example, DirectDraw(5) is 0x88760000 + 5 = 0x88760005, and DirectDraw(574) is
// 0x88760000 + 0x23E = 0x8876023E.
constexpr std::uint32_t DirectDraw(std::uint32_t n) { return 0x88760000u + n; }

// The DirectDraw failure codes, then the five general codes DirectDraw returns.
const ResultEntry ResultTable[] = {
    {DirectDraw(5), "The object has already been initialized."},
    {DirectDraw(574), "A fast blit cannot be clipped."},
    {DirectDraw(10), "The surface cannot be attached."},
    {DirectDraw(20), "The surface cannot be detached."},
    {DirectDraw(585), "A device context cannot be made for the surface."},
    {DirectDraw(583), "The surface cannot be duplicated."},
    {DirectDraw(435), "The surface cannot be locked."},
    {DirectDraw(640), "The surface memory cannot be page-locked."},
    {DirectDraw(660), "The surface memory cannot be page-unlocked."},
    {DirectDraw(567), "The clipper already follows a window."},
    {DirectDraw(400), "No colour key is set on the surface."},
    {DirectDraw(40), "The operation is not available at present."},
    {DirectDraw(542), "The operation needs a complex surface."},
    {DirectDraw(620), "A device context already exists for the surface."},
    {DirectDraw(699), "The device does not own the surface."},
    {DirectDraw(562), "A DirectDraw object already exists for this adapter."},
    {DirectDraw(55), "An exception occurred inside the driver."},
    {DirectDraw(581), "Another application already holds exclusive mode."},
    {DirectDraw(691), "The object has expired."},
    {DirectDraw(90), "The height is not aligned as the hardware requires."},
    {DirectDraw(571), "The cooperative window is already set."},
    {DirectDraw(570), "The window is already subclassed."},
    {DirectDraw(588), "The surface was made implicitly and cannot be released alone."},
    {DirectDraw(95), "The primary surface is not compatible with the request."},
    {DirectDraw(100), "The capabilities asked for are invalid."},
    {DirectDraw(110), "The clip list is invalid."},
    {DirectDraw(561), "The adapter identifier is invalid."},
    {DirectDraw(120), "The display mode is not supported."},
    {DirectDraw(130), "The object is invalid."},
    {DirectDraw(145), "The pixel format is invalid."},
    {DirectDraw(579), "The overlay position is invalid."},
    {DirectDraw(150), "The rectangle is invalid."},
    {DirectDraw(521), "The surface is of the wrong type for the operation."},
    {DirectDraw(592), "The surface is optimized and cannot be changed."},
    {DirectDraw(160), "Surfaces are still locked."},
    {DirectDraw(690), "The buffer given is too small for the data."},
    {DirectDraw(693), "The display mode has changed."},
    {DirectDraw(170), "No 3D hardware is present."},
    {DirectDraw(180), "No alpha hardware is present."},
    {DirectDraw(575), "No blit hardware is present."},
    {DirectDraw(205), "No clip list is available."},
    {DirectDraw(568), "No clipper is attached to the surface."},
    {DirectDraw(210), "No colour-conversion hardware is present."},
    {DirectDraw(215), "The surface has no colour key."},
    {DirectDraw(220), "No colour-key hardware is present."},
    {DirectDraw(212), "No cooperative level has been set."},
    {DirectDraw(586), "The surface has no device context."},
    {DirectDraw(576), "No raster-operation hardware is present."},
    {DirectDraw(563), "The adapter has no DirectDraw hardware."},
    {DirectDraw(222), "The adapter does not support DirectDraw."},
    {DirectDraw(697), "The driver does not support the operation."},
    {DirectDraw(565), "No software emulation is available."},
    {DirectDraw(225), "Exclusive mode is required but not held."},
    {DirectDraw(230), "No flipping hardware is present."},
    {DirectDraw(602), "No focus window is set."},
    {DirectDraw(240), "No GDI is present."},
    {DirectDraw(569), "No window handle is set."},
    {DirectDraw(591), "No mip-map hardware is present."},
    {DirectDraw(250), "No mirroring hardware is present."},
    {DirectDraw(696), "No monitor information is available."},
    {DirectDraw(630), "No non-local video memory is present."},
    {DirectDraw(600), "No optimizing hardware is present."},
    {DirectDraw(578), "The overlay has no destination."},
    {DirectDraw(260), "No overlay hardware is present."},
    {DirectDraw(572), "No palette is attached to the surface."},
    {DirectDraw(573), "No palette hardware is present."},
    {DirectDraw(280), "No raster-operation hardware is present for this operation."},
    {DirectDraw(290), "No rotation hardware is present."},
    {DirectDraw(181), "No stereo hardware is present."},
    {DirectDraw(310), "No stretching hardware is present."},
    {DirectDraw(182), "No surface is left for the operation."},
    {DirectDraw(316), "The surface is not a 4-bit colour palette surface."},
    {DirectDraw(317), "The surface is not a 4-bit colour-index palette surface."},
    {DirectDraw(320), "The surface is not an 8-bit colour surface."},
    {DirectDraw(580), "The surface is not an overlay surface."},
    {DirectDraw(330), "No texture hardware is present."},
    {DirectDraw(582), "The surface cannot be flipped."},
    {DirectDraw(255), "The item was not found."},
    {DirectDraw(601), "The surface is not loaded."},
    {DirectDraw(584), "The surface is not locked."},
    {DirectDraw(680), "The surface memory is not page-locked."},
    {DirectDraw(589), "The surface is not palettized."},
    {DirectDraw(335), "No vertical-blank hardware is present."},
    {DirectDraw(340), "No depth-buffer hardware is present."},
    {DirectDraw(350), "No overlay depth-ordering hardware is present."},
    {DirectDraw(360), "The hardware capacity for the operation is used up."},
    {DirectDraw(380), "Not enough video memory is left for the operation."},
    {DirectDraw(270), "The rectangles overlap."},
    {DirectDraw(382), "The overlay cannot be clipped."},
    {DirectDraw(384), "Only one colour-keyed overlay may be active."},
    {DirectDraw(577), "The overlay is not visible."},
    {DirectDraw(387), "The palette is busy."},
    {DirectDraw(564), "A primary surface already exists."},
    {DirectDraw(566), "The clip region is too small."},
    {DirectDraw(410), "The surface is already attached."},
    {DirectDraw(420), "The surface already depends on another."},
    {DirectDraw(430), "The surface is busy."},
    {DirectDraw(440), "The surface is obscured."},
    {DirectDraw(450), "Access to the surface is refused because the surface memory is gone. Call the "
                      "IDirectDrawSurface7::Restore method on this surface to restore the memory associated "
                      "with it."},
    {DirectDraw(460), "The surface is not attached."},
    {DirectDraw(692), "The test has finished."},
    {DirectDraw(470), "The height is too big."},
    {DirectDraw(480), "The size is too big."},
    {DirectDraw(490), "The width is too big."},
    {DirectDraw(510), "The format is not supported."},
    {DirectDraw(520), "The bit mask is not supported."},
    {DirectDraw(590), "The display mode is not supported."},
    {DirectDraw(537), "A vertical blank is in progress."},
    {DirectDraw(695), "The video port is not active."},
    {DirectDraw(540), "The previous operation on the surface is still running."},
    {DirectDraw(587), "This surface cannot be restored because it was created in a different mode."},
    {DirectDraw(560), "The x position is not aligned as the hardware requires."},
    {0x80004001u, "The operation is not implemented."},
    {0x80004005u, "There is an undefined error condition."},
    {0x80070057u, "A parameter passed is invalid."},
    {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
    {0x800401F0u, "The object has not been initialized."},
};

}  // namespace

// Scans the whole table in order on every call and stops at the first match. A code that has no
// entry falls through to the generic text, so the function always returns some text and never
// fails.
std::string RenderSystem_D3D7::ResultText(Platform::D3D7::Result code) {
    // Converting the Result to std::uint32_t makes both sides unsigned. A code held in a signed
    // type then matches the table by its 32-bit value rather than by its sign.
    for (const ResultEntry& entry : ResultTable)
        if (entry.code == std::uint32_t(code)) return entry.text;
    // The fallback passes the unconverted code to std::to_string, so the number shown is written
    // in decimal as the Result's own type gives it. It may therefore differ from the hex form used
    // in the table.
    return "Unknown error (Code: " + std::to_string(code) + ")";
}

// Derived from the array's size, so the count follows any entry added or removed without a
// separate constant to update. The generic "Unknown error" text has no entry and is not counted.
size_t RenderSystem_D3D7::ResultTableSize() { return sizeof ResultTable / sizeof ResultTable[0]; }

}  // namespace Brassmoth
