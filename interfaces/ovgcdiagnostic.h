#ifndef OVGCDIAGNOSTIC_H
#define OVGCDIAGNOSTIC_H

// What the readers and renderers of the optional libraries (material files, assets,
// previews) say about their input: one type for all of them.

#include <string>
#include <utility>

/// One thing found in a file, a material or a picture: how bad it is, where it is, and
/// why, for a program to act on without reading the message. An ERROR loses what was asked
/// for (a line of a material file, a whole asset file, a picture); a WARNING loses one
/// part of it (a statement, a property, a texture). A diagnostic is built as
/// `{kind, line, message}` about a line, or `{kind, material, name, message, cause}` about
/// a material.
struct OvGcDiagnostic {
  /// How bad it is: a WARNING leaves a part out, an ERROR the whole.
  enum Kind { WARNING, ERROR };
  /// Why, for a program to choose its exit status by; NONE on most warnings. UNREADABLE:
  /// a file cannot be opened or read. MALFORMED: its contents are not what they should
  /// be. IMPORTER_FAILED: the isolated asset importer crashed, ran out of time or gave no
  /// valid answer. OUT_OF_MEMORY: memory ran out. REFUSED: the caller asked for what
  /// cannot be done (a picture size out of range).
  enum Cause { NONE, UNREADABLE, MALFORMED, IMPORTER_FAILED, OUT_OF_MEMORY, REFUSED };

  Kind kind = WARNING;  ///< how bad it is
  long line = 0;        ///< the line it is about, from 1; 0 when it is about no line
  long material = -1;   ///< the material's index in its file, from 0; -1 for none
  std::string name;     ///< the material's name; empty for none
  std::string message;  ///< what was found, for a person to read
  Cause cause = NONE;   ///< set on every error

  OvGcDiagnostic() = default;
  /// About line `line` of a file, or about a stream or a material with no line (0).
  OvGcDiagnostic(Kind kind, long line, std::string message, Cause cause = NONE)
      : kind(kind), line(line), message(std::move(message)), cause(cause) {}
  /// About material `material` of a file, called `name`, or about the whole file (-1).
  OvGcDiagnostic(Kind kind, long material, std::string name, std::string message,
                 Cause cause = NONE)
      : kind(kind),
        material(material),
        name(std::move(name)),
        message(std::move(message)),
        cause(cause) {}
};

#endif
