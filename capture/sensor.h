// The sensor port protocol: preset, read-out and the capture of one picture.
#pragma once

#include <cstdint>

void presetSensor(bool halfFrame);
void readSensor(std::uint8_t* frame, bool halfFrame);
void takePicture(std::uint8_t* frame, std::uint16_t exposureMs, bool halfFrame);
