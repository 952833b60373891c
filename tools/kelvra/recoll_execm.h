#pragma once
// Recoll's protocol for a persistent handler ("execm" in its mimeconf): the indexer starts the
// handler once and sends it one message per file on standard input; the handler answers each
// on standard output. This saves a process start per file.
//
// A message is a list of fields (recoll_message.h). The indexer sends "filename" (and
// "mimetype", "dflincs", ...); the handler answers with "Document" (the HTML), "Mimetype" and "Eofnext" (no further
// documents in this file), or "Fileerror" for a file that is no thread log, or "Eofnow" when
// asked for a further document of the file.

namespace kelvra::cli {

// Answers messages until standard input ends; returns 0 then, or 1 after a message that does
// not follow the protocol or exceeds its bounds (reported on standard error) or a failed
// write. Memory stays bounded whatever the input: a message by its bounds, a document by
// being written as it is made.
int serve_recoll_execm();

}  // namespace kelvra::cli
