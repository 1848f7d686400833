/*
 * Turns the exception that ended a command into a message on standard error and an exit status.
 * ReportError rethrows the stored exception and matches it by type. Usage faults print the usage
 * line and give 2, refusals and the library's refusal errors give 1, and partial writes, file
 * errors, a missing decoder and any other std::exception give 3. Messages other than usage faults
 * go out through Said, which passes the text through WithoutNothingWritten first.
 */
#include "cli/ErrorStatus.h"

#include "backups/Backups.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "fileio/File.h"
#include "menutext/MenuFile.h"
#include "soundconversion/SoundConversion.h"
#include "startsound/StartupSound.h"

namespace cli {

namespace {

int Said(const std::string& text, int status) {
    Err(WithoutNothingWritten(text) + "\n");
    return status;
}

// A failed file operation: its text, and that nothing was written when
// neither it nor the log said so.
int FileFailure(const std::string& what) {
    // Adds "Nothing was written." only when neither the log nor the message has already said so,
    // or said "Nothing was extracted", so the sentence never appears twice.
    std::string text = what;
    if (!SaidNothingWritten() && text.find("Nothing was written") == std::string::npos &&
        text.find("Nothing was extracted") == std::string::npos)
        text += "\nNothing was written.";
    return Said(text, FileFailed);
}

}  // namespace

std::string UsageLine(const Command* command) {
    if (command)
        return std::string("Usage: quirnel-cli ") + command->synopsis + " (quirnel-cli " + command->name +
               " --help tells more)";
    return "Usage: quirnel-cli COMMAND ARGUMENTS... (quirnel-cli --help lists the commands)";
}

// Handlers are tried in order, so std::exception, the last one, takes only what none of the
// earlier ones match; an exception of a type not listed here propagates out of ReportError.
int ReportError(std::exception_ptr error, const Command* command) {
    try {
        std::rethrow_exception(error);
    } catch (const UsageFault& fault) {
        // Only usage faults print the program's name and the usage line, naming the command when
        // one was found.
        Err("quirnel-cli: " + fault.what + "\n" + UsageLine(command) + "\n");
        return UsageError;
    } catch (const Refusal& refusal) {
        return Said(refusal.text, Refused);
    } catch (const menutext::PartlyPatchedError& failure) {
        // The partial patch may have changed the file, so the message adds that part of it may be
        // there now.
        return Said(std::string(failure.what()) + "\nPart of the patch may be in the file now.", FileFailed);
    } catch (const startsound::PartlyInsertedError& failure) {
        return Said(failure.what(), FileFailed);
    } catch (const backups::PartlyRestoredError& failure) {
        return Said(failure.what(), FileFailed);
    } catch (const fileio::FileError& failure) {
        return FileFailure(failure.what());
    } catch (const soundconversion::DecoderMissing& failure) {
        // The decoder's message gets a closing full stop.
        return Said(std::string(failure.what()) + ".", FileFailed);
    } catch (const menutext::TextTooLongError& refusal) {
        return Said(refusal.what(), Refused);
    } catch (const menutext::FileChangedError& refusal) {
        return Said(refusal.what(), Refused);
    } catch (const backups::NotToChangeError& refusal) {
        return Said(refusal.what(), Refused);
    } catch (const backups::RestoreRefused& refusal) {
        return Said(refusal.what(), Refused);
    } catch (const startsound::RefusedError& refusal) {
        return Said(refusal.what(), Refused);
    } catch (const std::exception& failure) {
        return Said(failure.what(), FileFailed);
    }
}

}  // namespace cli
