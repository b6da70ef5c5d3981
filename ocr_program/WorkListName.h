#pragma once
// The name of a watch folder's work list in Redis (the prefix of its keys): the same for
// every service that shares the server root, wherever a computer has mounted it, and
// another for every other server root, so that the roots of several offices can use one
// Redis server. The root's part is a random id kept in ROOT/Manager/OcrWorkList.id, made
// by the first service that needs it; the watch folder's part is its place in the root.
#include <string>

#include "ocr_program/FolderHandle.h"

namespace folvex::ocr_program {

// manager: the root's folder Manager, opened. Throws std::runtime_error naming the file
// when the id can be neither read nor made.
std::string WorkListName(const FolderHandle& manager, const std::string& root, const std::string& watchFolder);

}  // namespace folvex::ocr_program
