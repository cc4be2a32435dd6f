/*
 * Turns a topic tree into the numbered bodies of an upload. TopicTreeText writes the whole tree as
 * one text, BuildTopicTreeUploadBodies cuts it, and each piece goes through EncipherTopicChunk and
 * then into its own envelope from BuildTopicTreeUploadChunk. DecipherTopicChunk undoes the
 * enciphering of one piece and needs the same key text.
 */
#include "model/topic_tree_upload.h"

#include "model/field_cipher.h"
#include "model/number_text.h"
#include "model/upload_copies.h"
#include "model/utf.h"
#include "model/xml_line_writer.h"

#include <exception>

namespace zembrik {

namespace {

void WriteNode(XmlLineWriter& out, const Topic& node, int level)
{
    out.open("Topic", 0);
    out.integer("ID", 0, node.ID);
    out.integer("altID", 0, node.altID);
    // AddTopicChildNode copies the grade down from the parent, so the root's value is enough.
    if (level == 1) out.integer("Grade", 0, node.Grade);
    out.text("Desc", 0, node.Desc.view());
    out.text("altType", 0, node.altType.view());
    // The level is counted from the root, not read from node.Level, and nodes below kTopicLevels
    // are left out.
    if (level < kTopicLevels)
        for (const Topic* child = node.firstChild; child != nullptr; child = child->next)
            WriteNode(out, *child, level + 1);
    out.close("Topic", 0);
}

} // namespace

std::u16string TopicTreeText(const TopicTree& tree, bool forceUnlock)
{
    XmlLineWriter out;
    out.open("TopicListItem", 0);
    out.integer("ItemID", 0, tree.ItemID);
    out.integer("GlobalID", 0, tree.GlobalID);
    out.text("ItemName", 0, tree.ItemName.view());
    out.integer("Locked", 0, tree.Locked);
    if (forceUnlock) out.plain("ForceUnlock", 2, "1");
    out.integer("Deleted", 0, tree.Deleted);
    for (const Topic* root = tree.firstRoot; root != nullptr; root = root->next) WriteNode(out, *root, 1);
    out.close("TopicListItem", 0);
    // The writer holds UTF-8 bytes, while cutting and enciphering work on UTF-16 units, so the
    // whole text is converted before it is cut.
    return Utf8ToUtf16(out.bytes());
}

std::string EncipherTopicChunk(std::u16string_view piece, std::u16string_view keyText)
{
    if (piece.empty()) return {};
    // A cipher made anew for each piece lets a piece be deciphered without the ones before it.
    FieldCipher cipher(keyText);
    return cipher.encryptString(piece);
}

std::optional<std::u16string> DecipherTopicChunk(std::string_view cipherText, std::u16string_view keyText)
{
    std::string text(cipherText);
    // Base64 uses "+" but no blank, so this swap cannot change a character that arrived intact.
    for (char& c : text)
        if (c == ' ') c = '+';
    FieldCipher cipher(keyText);
    return cipher.decryptString(text);
}

std::string BuildTopicTreeUploadChunk(const TopicTree& tree, bool forceUnlock, std::string_view cipherPiece, int n,
                                      int k)
{
    XmlLineWriter out;
    out.declaration();
    out.open("TopicTreeData", 0);
    out.open("TopicListItem", 0);
    // The envelope says ItemId and Name where the enciphered text says ItemID and ItemName.
    out.integer("ItemId", 0, tree.ItemID);
    out.integer("TotalSeqNum", 0, n);
    out.integer("SeqNum", 0, k);
    out.integer("GlobalID", 0, tree.GlobalID);
    out.text("Name", 0, tree.ItemName.view());
    out.integer("TopicCount", 0, tree.RootCount);
    out.integer("Locked", 0, tree.Locked);
    if (forceUnlock) out.plain("ForceUnlock", 2, "1");
    out.integer("Deleted", 0, tree.Deleted);
    out.plain("ChunkData", 0, cipherPiece);
    out.close("TopicListItem", 0);
    out.close("TopicTreeData", 0);
    return out.take();
}

TopicTreeUpload BuildTopicTreeUploadBodies(const TopicTree& tree, bool forceUnlock, std::u16string_view keyText,
                                           const std::filesystem::path& logFolder)
{
    TopicTreeUpload upload;
    try {
        const std::u16string text = TopicTreeText(tree, forceUnlock);
        // 20000 units give 20000 / 16384 + 1 = 2 bodies, of 16384 and 3616 units. 32768 units give
        // 3, the last one empty: its offset equals the length, which substr still accepts, while
        // one past it would throw.
        const int n = static_cast<int>(text.size() / kTopicChunkUnits) + 1;
        upload.result = CopyUploadChunks(
            n, logFolder, "TopicTreeData",
            [&](int k) {
                // Cut by UTF-16 units: a piece may end inside a surrogate pair,
                // which the join puts back together before any conversion.
                const std::u16string_view piece = std::u16string_view(text).substr(
                    kTopicChunkUnits * static_cast<std::size_t>(k - 1), kTopicChunkUnits);
                return BuildTopicTreeUploadChunk(tree, forceUnlock, EncipherTopicChunk(piece, keyText), n, k);
            },
            upload.texts);
    } catch (const std::exception& e) {
        // The tree's text could not be made: nothing was copied.
        upload.result = StoreResult::failure(e.what());
    }
    return upload;
}

} // namespace zembrik
