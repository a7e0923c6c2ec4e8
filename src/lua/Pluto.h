// The pluto library offered to Lua code: persist(permanents, value) turns a value into a string, and
// unpersist(permanents, string) turns it back.
//
// A persisted string is "VLPS", the version byte 1, a flags byte, the body and a seal.
//   flags  bit 0: the body holds function bytecode. No other bit is defined.
//   seal   with bytecode: HMAC-SHA256 (32 bytes) of everything before it under the host's persist key, so only
//          strings this installation signed can bring code back; without bytecode: CRC-32 (4 bytes, little-endian)
//          of everything before it, so data made anywhere reads anywhere and damage is caught.
//   body   one value, written as a tag byte and what the tag needs:
//          0 nil, 1 false, 2 true
//          3 number     8 bytes, IEEE-754 binary64, little-endian
//          4 string     length (varint), then the bytes
//          5 reference  object number (varint) of a table or function written earlier in the same string; objects
//                       are numbered from 1 in the order they are first written
//          6 permanent  a value: the key under which the permanents table holds the object
//          7 table      takes the next object number; its metatable (a value: nil or a table); then key and value
//                       pairs (values) in lua_next order; a nil key ends the table
//          8 function   takes the next object number; the length (varint) and bytes of its lua_dump bytecode; the
//                       upvalue count (1 byte); the upvalues (values)
//   varint unsigned LEB128 of at most 9 bytes.
// Permanents: persist looks every table, function, userdata and thread up as a key of its permanents table and
// writes the value found there instead; unpersist looks that value up as a key of its own permanents table. Values
// nest at most 200 deep. Anything else that is not data (C functions, userdata, threads) cannot be persisted.
#pragma once

#include <string>

struct lua_State;

namespace velmora {

// Pushes the library table; key points to the persist key and must outlive the state.
void PushPlutoLibrary(lua_State* L, const std::string* key);

} // namespace velmora
