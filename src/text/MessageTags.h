// The registration of the message tags, one function per group, and what the groups share.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora {

class CMessageLayers;
class CScriptBlock;

// print, rt, rp, @, scein, sceout, ruby, /ruby
void RegisterMessageTextTags(CMessageLayers& messages);
// fontdefault, fontinit, font, /font, prohibit, indent, wordparts
void RegisterMessageFontTags(CMessageLayers& messages);
// scetween
void RegisterMessageTweenTag(CMessageLayers& messages);
// chgmsg, /chgmsg, glyph
void RegisterMessageLayerTags(CMessageLayers& messages);
// automode, skip, alreadyread, hide
void RegisterMessageModeTags(CMessageLayers& messages);
// link, /link, linkreset, linkenable, linkdisable
void RegisterLinkTags(CMessageLayers& messages);
// The var operations get_message_layer_width, get_message_layer_height, get_message_tags
void RegisterMessageVarOperations(CMessageLayers& messages);

// The characters of a text, multibyte characters taken whole (process character code).
std::vector<std::string> SplitCharacters(const std::string& text);
// A comma-separated list; an empty text gives no entries.
std::vector<std::string> SplitList(const std::string& text);
// The block's parameters as the font property reader takes them.
std::map<std::string, std::string> ParameterMap(const CScriptBlock& block);

} // namespace velmora
