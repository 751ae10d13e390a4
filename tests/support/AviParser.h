#pragma once

// A strict reader of the AVI files the engine writes (one uncompressed video
// stream): RIFF 'AVI ' with LIST 'hdrl' ('avih', LIST 'strl' with 'strh' and
// 'strf'), LIST 'movi' of '00db' chunks and 'idx1', in that order and nothing
// else. Every size must match what it holds exactly, the RIFF must end where
// the file does, and every index entry must name its frame's chunk (id, key
// frame flag, offset from the 'movi' fourcc, size).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct ParsedAvi {
    // 'avih'
    std::uint32_t microSecondsPerFrame = 0;
    std::uint32_t maxBytesPerSecond = 0;
    std::uint32_t paddingGranularity = 0;
    std::uint32_t flags = 0;
    std::uint32_t totalFrames = 0;
    std::uint32_t initialFrames = 0;
    std::uint32_t streams = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t reserved[4] = {};
    // 'strh'
    std::string streamType;
    std::string streamHandler;
    std::uint32_t streamFlags = 0;
    std::uint16_t priority = 0;
    std::uint16_t language = 0;
    std::uint32_t streamInitialFrames = 0;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t streamSuggestedBufferSize = 0;
    std::uint32_t quality = 0;
    std::uint32_t sampleSize = 0;
    std::int16_t frameRect[4] = {};  // left, top, right, bottom
    // 'strf' (BITMAPINFOHEADER)
    std::uint32_t formatBytes = 0;
    std::uint32_t headerSize = 0;
    std::int32_t bitmapWidth = 0;
    std::int32_t bitmapHeight = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t bitmapTail[4] = {};  // resolution x, y, colours used, important
    // 'movi': each frame's bytes
    std::vector<std::string> frames;
};

// Fills out, or fails with the first fault found.
::testing::AssertionResult ParseAvi(const std::string& bytes, ParsedAvi& out);

// Every header field as the engine writes them: 32-bit uncompressed frames of
// width x height at framesPerSecond, with that many frames.
void ExpectUncompressedMovie(const ParsedAvi& avi, std::uint32_t width, std::uint32_t height,
                             std::uint32_t framesPerSecond, std::uint32_t frameCount);

}  // namespace TestSupport
