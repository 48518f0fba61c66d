// The picture directory as text: a block for each base name, or a line for each file.
#pragma once

#include <string>
#include <vector>

#include "lister/picture_list.h"

// Numbers as ranges, so that gaps show: 00-03, 05, 07-09.
std::string numberRanges(const std::vector<PictureFile>& files);

// One base name's block: the name with the dates of its oldest and newest file, then its kinds
// with their numbers, modes and what each can become. Local times.
std::string groupText(const std::string& base, const NameGroup& group);

// For each base name its kinds with their numbers, modes and what each can become, and the
// dates of its oldest and newest file. Local times.
std::string groupedText(const PictureFolder& folder);

// One line for each file: name, kind, mode, size and date.
std::string longText(const PictureFolder& folder);
