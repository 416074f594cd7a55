<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>card</name>
    <message>
        <source>Recordings past that are written over earlier ones. Do not use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recordings past that are lost. Do not use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system did not mount it again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 written, %2 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 written, %2 failed, %3 skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 written of %2, %3 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 written of %2, %3 failed, %4 skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be removed; remove it yourself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system&apos;s cache of the card could not be dropped: what was read back may have come from memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>about %1 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V90</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V60</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V30 (U3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V10 (U1, Class 10)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V6 (Class 6)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Class 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Class 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>below Class 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check was stopped before it could tell; its files were removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The card has no free space to check. Free some, or check it quick.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All %1 written to this card came back intact. It writes at %2 (%3) and reads at %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Of the %1 written to this card, only %2 came back. %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of the %2 written to this card came back damaged. Recordings there are lost. Do not use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This card stores all the %1 it claims.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check was stopped before it could tell; the card holds what it held.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This card stores only %1 of the %2 it claims. %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This card fails at %1 of its %2 (it reports an error there). Recordings there are lost. Do not use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This card fails at %1 of its %2 (what is written there does not come back). Recordings there are lost. Do not use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of the places the check wrote could not be put back as they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the card is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format %1? Everything on it is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It writes at %1 (%2) and reads at %3.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ostra::ui::CardRunDialog</name>
    <message>
        <source>ejected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not ejected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already written, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed: %1; %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write every card put in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> cards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stop after:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check each card first (quick)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check each card first (quick)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A card that does not store what it claims is not written, only ejected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Format each card first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format each card first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mounted at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;tart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the cards in once the run has started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log cannot be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(no label)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already written, ejecting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>formatting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left alone: enough cards are on their way</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>verifying %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. The log is %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ostra::ui::CheckDialog</name>
    <message>
        <source>Writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removing the check&apos;s files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Card: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quick: tags over the whole card (seconds)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick check: tags over the whole card, seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ull: fills the free space (minutes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full check: fills the free space, minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping: putting the card back as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not checked: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: do not record onto this card.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ostra::ui::FormatDialog</name>
    <message>
        <source>Automatic (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Card: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File system:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Erase the whole card first (slow)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erase the whole card first (slow)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erased</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The card cannot be formatted so: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not formatted: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was formatted as %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ostra::ui::MainDialog</name>
    <message>
        <source>Write every card put in…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the clock to now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format card…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check card…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile set (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operation stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The profile set was not loaded: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick the card to format in the drive list first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick the card to check in the drive list first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The card cannot be checked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The card cannot be formatted: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>system</name>
    <message>
        <source>%1 and %2 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>you may not eject this card here (the system says: %1).
Eject it from the file manager or the desktop&apos;s disk menu, which can ask for a password, before you pull it out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program still uses it (the system says: %1).
Close anything that uses the card, then eject it with the system&apos;s own command before you pull it out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is in use by %1.
Close these programs (or leave the card&apos;s folders in them), then eject the card with the system&apos;s own command before you pull it out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.
Unmount the card with the system&apos;s own command before you pull it out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.
Eject it with the system&apos;s own command before you pull it out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The card was written, but it could not be ejected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is being written by another program; try again when that has finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the card&apos;s new layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the card again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the card&apos;s new volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the card&apos;s volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the card is no longer there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system was not asked to read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system has not shown %1 yet; take the card out and put it back in to use it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system did not mount %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows was not told to read %1 (%2); take the card out and put it back in to use it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
