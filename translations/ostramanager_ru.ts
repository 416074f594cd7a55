<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>card</name>
    <message>
        <source>Recordings past that are written over earlier ones. Do not use it.</source>
        <translation>Записи дальше этого места затирают более ранние. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>Recordings past that are lost. Do not use it.</source>
        <translation>Записи дальше этого места теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>the system did not mount it again</source>
        <translation>система не подключила её снова</translation>
    </message>
    <message>
        <source>%1 written, %2 failed</source>
        <translation>Записано: %1, с ошибкой: %2</translation>
    </message>
    <message>
        <source>%1 written, %2 failed, %3 skipped</source>
        <translation>Записано: %1, с ошибкой: %2, пропущено: %3</translation>
    </message>
    <message>
        <source>%1 written of %2, %3 failed</source>
        <translation>Записано: %1 из %2, с ошибкой: %3</translation>
    </message>
    <message>
        <source>%1 written of %2, %3 failed, %4 skipped</source>
        <translation>Записано: %1 из %2, с ошибкой: %3, пропущено: %4</translation>
    </message>
    <message>
        <source>%1 could not be removed; remove it yourself</source>
        <translation>не удалось удалить %1; удалите его сами</translation>
    </message>
    <message>
        <source>the system's cache of the card could not be dropped: what was read back may have come from memory</source>
        <translation>не удалось сбросить системный кэш карты: прочитанное могло быть взято из памяти</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 МБ/с</translation>
    </message>
    <message>
        <source>about %1 s left</source>
        <translation>осталось около %1 с</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>осталось около %1 мин</translation>
    </message>
    <message>
        <source>V90</source>
        <translation>V90</translation>
    </message>
    <message>
        <source>V60</source>
        <translation>V60</translation>
    </message>
    <message>
        <source>V30 (U3)</source>
        <translation>V30 (U3)</translation>
    </message>
    <message>
        <source>V10 (U1, Class 10)</source>
        <translation>V10 (U1, класс 10)</translation>
    </message>
    <message>
        <source>V6 (Class 6)</source>
        <translation>V6 (класс 6)</translation>
    </message>
    <message>
        <source>Class 4</source>
        <translation>класс 4</translation>
    </message>
    <message>
        <source>Class 2</source>
        <translation>класс 2</translation>
    </message>
    <message>
        <source>below Class 2</source>
        <translation>ниже класса 2</translation>
    </message>
    <message>
        <source>The check was stopped before it could tell; its files were removed.</source>
        <translation>Проверка остановлена до результата; её файлы удалены.</translation>
    </message>
    <message>
        <source>The card has no free space to check. Free some, or check it quick.</source>
        <translation>На карте нет свободного места для проверки. Освободите место или выберите быструю проверку.</translation>
    </message>
    <message>
        <source>All %1 written to this card came back intact. It writes at %2 (%3) and reads at %4.</source>
        <translation>Все %1, записанные на эту карту, прочитаны без искажений. Скорость записи %2 (%3), чтения %4.</translation>
    </message>
    <message>
        <source>Of the %1 written to this card, only %2 came back. %3</source>
        <translation>Из %1, записанных на эту карту, прочитано только %2. %3</translation>
    </message>
    <message>
        <source>%1 of the %2 written to this card came back damaged. Recordings there are lost. Do not use it.</source>
        <translation>%1 из %2, записанных на эту карту, прочитаны с искажениями. Записи там теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>This card stores all the %1 it claims.</source>
        <translation>Эта карта хранит все заявленные %1.</translation>
    </message>
    <message>
        <source>The check was stopped before it could tell; the card holds what it held.</source>
        <translation>Проверка остановлена до результата; содержимое карты не изменилось.</translation>
    </message>
    <message>
        <source>This card stores only %1 of the %2 it claims. %3</source>
        <translation>Эта карта хранит только %1 из заявленных %2. %3</translation>
    </message>
    <message>
        <source>This card fails at %1 of its %2 (it reports an error there). Recordings there are lost. Do not use it.</source>
        <translation>Эта карта даёт сбой на отметке %1 из %2 (сообщает там об ошибке). Записи там теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>This card fails at %1 of its %2 (what is written there does not come back). Recordings there are lost. Do not use it.</source>
        <translation>Эта карта даёт сбой на отметке %1 из %2 (записанное там не читается обратно). Записи там теряются. Не пользуйтесь ею.</translation>
    </message>
    <message>
        <source>%1 of the places the check wrote could not be put back as they were.</source>
        <translation>Мест, записанных проверкой, которые не удалось вернуть в прежнее состояние: %1.</translation>
    </message>
    <message>
        <source>the card is not open</source>
        <translation>карта не открыта</translation>
    </message>
    <message>
        <source>Format %1? Everything on it is lost.</source>
        <translation>Отформатировать %1? Всё, что на ней есть, будет потеряно.</translation>
    </message>
    <message>
        <source>It writes at %1 (%2) and reads at %3.</source>
        <translation>Скорость записи %1 (%2), чтения %3.</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>его не удаётся прочитать</translation>
    </message>
    <message>
        <source>A card of %1 is too small for %2: %3</source>
        <translation>Карта объёмом %1 слишком мала для %2: %3</translation>
    </message>
    <message>
        <source>an exFAT volume takes at least %1 after the first %2 of the card.</source>
        <translation>тому exFAT нужно не меньше %1 после первых %2 карты.</translation>
    </message>
    <message>
        <source>it has no room for a cluster after the FAT.</source>
        <translation>после FAT на ней нет места ни для одного кластера.</translation>
    </message>
    <message>
        <source>its %1 clusters cannot hold the allocation bitmap, the up-case table and the root directory.</source>
        <translation>в её %1 кластеров не помещаются битовая карта занятости, таблица прописных букв и корневая папка.</translation>
    </message>
    <message>
        <source>it has no room for a single cluster after the FAT.</source>
        <translation>после FAT на ней нет места ни для одного кластера.</translation>
    </message>
    <message>
        <source>FAT32 needs at least %1 clusters, and even clusters of one sector make only %2.</source>
        <translation>FAT32 нужно не меньше %1 кластеров, а даже кластеров по одному сектору получается только %2.</translation>
    </message>
    <message>
        <source>A card of %1 is too large for FAT32: it would need more than %2 clusters.</source>
        <translation>Карта объёмом %1 слишком велика для FAT32: ей понадобилось бы больше %2 кластеров.</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>%1 KiB</source>
        <translation>%1 КиБ</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 МиБ</translation>
    </message>
    <message>
        <source>%1 GiB</source>
        <translation>%1 ГиБ</translation>
    </message>
    <message>
        <source>%1 TiB</source>
        <translation>%1 ТиБ</translation>
    </message>
    <message>
        <source>The card's sectors of %1 bytes cannot be formatted: FAT and exFAT take sectors of 512, 1024, 2048 or 4096 bytes.</source>
        <translation>Карту с секторами по %1 байт отформатировать нельзя: FAT и exFAT работают с секторами по 512, 1024, 2048 или 4096 байт.</translation>
    </message>
    <message>
        <source>A card of %1 bytes (%2) is too large to format here: cards of up to %3 can be, as many sectors as one partition table counts.</source>
        <translation>Карта объёмом %1 байт (%2) слишком велика, чтобы отформатировать её здесь: можно карты до %3 — столько секторов, сколько считает одна таблица разделов.</translation>
    </message>
    <message>
        <source>%1 could not be created</source>
        <translation>не удалось создать %1</translation>
    </message>
    <message>
        <source>it cannot be opened</source>
        <translation>его не удаётся открыть</translation>
    </message>
    <message>
        <source>The label %1 cannot be used on FAT: a FAT label holds only the letters A to Z, digits, spaces and %2.</source>
        <translation>Метку %1 нельзя использовать в FAT: метка FAT может содержать только буквы от A до Z, цифры, пробелы и %2.</translation>
    </message>
    <message>
        <source>The label %1 cannot be used on FAT: a FAT label may not begin with a space.</source>
        <translation>Метку %1 нельзя использовать в FAT: метка FAT не может начинаться с пробела.</translation>
    </message>
    <message>
        <source>The label %1 is too long for FAT: a FAT label holds %2 characters at most.</source>
        <translation>Метка %1 слишком длинна для FAT: метка FAT содержит не больше %2 знаков.</translation>
    </message>
    <message>
        <source>The label %1 is not UTF-8 text.</source>
        <translation>Метка %1 — не текст в UTF-8.</translation>
    </message>
    <message>
        <source>The label %1 cannot be used on exFAT: an exFAT label may not hold control characters or any of " * / : &lt; &gt; ? \ |.</source>
        <translation>Метку %1 нельзя использовать в exFAT: метка exFAT не может содержать управляющие знаки и знаки " * / : &lt; &gt; ? \ |.</translation>
    </message>
    <message>
        <source>The label %1 is too long for exFAT: an exFAT label holds %2 characters at most (a character beyond U+FFFF counts as two).</source>
        <translation>Метка %1 слишком длинна для exFAT: метка exFAT содержит не больше %2 знаков (знак за пределами U+FFFF считается за два).</translation>
    </message>
    <message>
        <source>not checked: %1</source>
        <translation>не проверена: %1</translation>
    </message>
    <message>
        <source>checked: genuine</source>
        <translation>проверена: подлинная</translation>
    </message>
    <message>
        <source>not written: %1</source>
        <translation>не записана: %1</translation>
    </message>
    <message>
        <source>not written: the system did not mount the card again</source>
        <translation>не записана: система не подключила карту снова</translation>
    </message>
    <message>
        <source>not formatted: %1</source>
        <translation>не отформатирована: %1</translation>
    </message>
    <message>
        <source>formatted %1</source>
        <translation>отформатирована в %1</translation>
    </message>
    <message>
        <source>already written</source>
        <translation>уже записана</translation>
    </message>
    <message>
        <source>What the check overwrites could not be kept on this computer (%1 cannot be made), so the card was not checked.</source>
        <translation>То, что проверка перезаписывает, не удалось сохранить на этом компьютере (не удаётся создать %1), поэтому карта не проверена.</translation>
    </message>
    <message>
        <source>What the check overwrites could not be kept on this computer (%1), so the card was not written.</source>
        <translation>То, что проверка перезаписывает, не удалось сохранить на этом компьютере (%1), поэтому на карту ничего не записано.</translation>
    </message>
    <message>
        <source>The check's journal %1 could not be read again.</source>
        <translation>Журнал проверки %1 не удалось прочитать снова.</translation>
    </message>
    <message>
        <source>Its controller keeps the last %1 written in a cache, which a quick look would have taken for stored.</source>
        <translation>Её контроллер держит в кэше последние записанные %1, которые при беглой проверке сошли бы за сохранённые.</translation>
    </message>
    <message>
        <source>an earlier check of this card was cut short; the %1 sectors it had overwritten were put back first</source>
        <translation>прежняя проверка этой карты была прервана; %1 перезаписанных ею секторов сначала возвращены на место</translation>
    </message>
    <message>
        <source>an earlier check of this card was cut short; %1 sectors it had overwritten were put back, %2 could not be, and %3 keeps them for the next check</source>
        <translation>прежняя проверка этой карты была прервана; %1 перезаписанных ею секторов возвращены на место, %2 вернуть не удалось, и %3 хранит их для следующей проверки</translation>
    </message>
    <message>
        <source>it holds not one whole sector to check</source>
        <translation>в нём нет ни одного целого сектора для проверки</translation>
    </message>
</context>
<context>
    <name>image</name>
    <message>
        <source>the file ends before the sector of slot %1</source>
        <translation>файл кончается раньше сектора ячейки %1</translation>
    </message>
    <message>
        <source>slot %1 does not exist</source>
        <translation>ячейки %1 нет</translation>
    </message>
    <message>
        <source>the file cannot be opened, or is not a regular file</source>
        <translation>файл не удаётся открыть, или это не обычный файл</translation>
    </message>
    <message>
        <source>the file is shorter than %1 bytes</source>
        <translation>файл короче %1 байт</translation>
    </message>
    <message>
        <source>the record of slot %1 fails the recorder's checks</source>
        <translation>запись ячейки %1 не проходит проверки регистратора</translation>
    </message>
    <message>
        <source>the file is larger than a profile set can be (%1 MiB)</source>
        <translation>файл больше, чем может быть набор профилей (%1 МиБ)</translation>
    </message>
    <message>
        <source>it is %1, one of the files the image is made from</source>
        <translation>это %1, один из файлов, из которых составляется образ</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Configuration manager for the recorder's card.

The recorder's files (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, config.ini and the firmware set) are read from FOLDER; without it, from the working directory when it holds any of %1 as an ordinary file, otherwise from the per-user folder (%2), created on first use.</source>
        <translation>Менеджер настроек карты регистратора.

Файлы регистратора (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, config.ini и набор прошивки) читаются из папки FOLDER; без неё — из рабочей папки, если в ней есть обычный файл из списка: %1, иначе из папки пользователя (%2), которая создаётся при первом запуске.</translation>
    </message>
    <message>
        <source>none here: XDG_DATA_HOME or HOME must be a full path</source>
        <translation>здесь её нет: XDG_DATA_HOME или HOME должны быть полными путями</translation>
    </message>
    <message>
        <source>Opens the per-user folder for the recorder's files in the file manager (creating it first), and ends.</source>
        <translation>Открывает папку пользователя с файлами регистратора в файловом менеджере (сначала создав её) и завершает работу.</translation>
    </message>
    <message>
        <source>the folder that holds the recorder's files</source>
        <translation>папка с файлами регистратора</translation>
    </message>
</context>
<context>
    <name>ostra::ui::CardRunDialog</name>
    <message>
        <source>ejected</source>
        <translation>извлечена</translation>
    </message>
    <message>
        <source>not ejected: %1</source>
        <translation>не извлечена: %1</translation>
    </message>
    <message>
        <source>done, %1</source>
        <translation>готово, %1</translation>
    </message>
    <message>
        <source>already written, %1</source>
        <translation>уже записана, %1</translation>
    </message>
    <message>
        <source>failed: %1; %2</source>
        <translation>ошибка: %1; %2</translation>
    </message>
    <message>
        <source>Write every card put in</source>
        <translation>Запись каждой вставленной карты</translation>
    </message>
    <message>
        <source>&amp;Log file:</source>
        <translation>&amp;Журнал:</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>без ограничения</translation>
    </message>
    <message>
        <source> cards</source>
        <translation> шт.</translation>
    </message>
    <message>
        <source>&amp;Stop after:</source>
        <translation>&amp;Не больше:</translation>
    </message>
    <message>
        <source>&amp;Check each card first (quick)</source>
        <translation>Прове&amp;рять каждую карту сначала (быстро)</translation>
    </message>
    <message>
        <source>Check each card first (quick)</source>
        <translation>Проверять каждую карту сначала (быстро)</translation>
    </message>
    <message>
        <source>A card that does not store what it claims is not written, only ejected</source>
        <translation>Карта, которая не хранит заявленный объём, не записывается, а только извлекается</translation>
    </message>
    <message>
        <source>&amp;Format each card first</source>
        <translation>Сначала &amp;форматировать каждую карту</translation>
    </message>
    <message>
        <source>Format each card first</source>
        <translation>Сначала форматировать каждую карту</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Mounted at</source>
        <translation>Подключена в</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Карты</translation>
    </message>
    <message>
        <source>S&amp;tart</source>
        <translation>&amp;Пуск</translation>
    </message>
    <message>
        <source>Put the cards in once the run has started.</source>
        <translation>Вставляйте карты после начала записи.</translation>
    </message>
    <message>
        <source>The log cannot be written: %1</source>
        <translation>Не удаётся записать журнал: %1</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Стоп</translation>
    </message>
    <message>
        <source>(no label)</source>
        <translation>(без метки)</translation>
    </message>
    <message>
        <source>already written, ejecting</source>
        <translation>уже записана, извлекается</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>проверяется</translation>
    </message>
    <message>
        <source>formatting</source>
        <translation>форматируется</translation>
    </message>
    <message>
        <source>writing</source>
        <translation>записывается</translation>
    </message>
    <message>
        <source>left alone: enough cards are on their way</source>
        <translation>не тронута: карт уже достаточно</translation>
    </message>
    <message>
        <source>writing %1%</source>
        <translation>запись %1%</translation>
    </message>
    <message>
        <source>verifying %1%</source>
        <translation>сверка %1%</translation>
    </message>
    <message>
        <source>%1. The log is %2</source>
        <translation>%1. Журнал: %2</translation>
    </message>
</context>
<context>
    <name>ostra::ui::CheckDialog</name>
    <message>
        <source>Writing</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Reading back</source>
        <translation>Чтение</translation>
    </message>
    <message>
        <source>Removing the check's files</source>
        <translation>Удаление файлов проверки</translation>
    </message>
    <message>
        <source>Check card</source>
        <translation>Проверка карты</translation>
    </message>
    <message>
        <source>Card: %1</source>
        <translation>Карта: %1</translation>
    </message>
    <message>
        <source>&amp;Quick: tags over the whole card (seconds)</source>
        <translation>&amp;Быстрая: метки по всей карте (секунды)</translation>
    </message>
    <message>
        <source>Quick check: tags over the whole card, seconds</source>
        <translation>Быстрая проверка: метки по всей карте, секунды</translation>
    </message>
    <message>
        <source>F&amp;ull: fills the free space (minutes)</source>
        <translation>&amp;Полная: заполняет свободное место (минуты)</translation>
    </message>
    <message>
        <source>Full check: fills the free space, minutes</source>
        <translation>Полная проверка: заполняет свободное место, минуты</translation>
    </message>
    <message>
        <source>Checked</source>
        <translation>Проверено</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Заключение</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Начать</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Остановить</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Stopping: putting the card back as it was</source>
        <translation>Остановка: карта возвращается в прежнее состояние</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Остановка</translation>
    </message>
    <message>
        <source>%1 was not checked: %2</source>
        <translation>%1 не проверена: %2</translation>
    </message>
    <message>
        <source>Warning: do not record onto this card.</source>
        <translation>Внимание: не записывайте на эту карту.</translation>
    </message>
</context>
<context>
    <name>ostra::ui::FormatDialog</name>
    <message>
        <source>Automatic (%1)</source>
        <translation>Автоматически (%1)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Format card</source>
        <translation>Форматирование карты</translation>
    </message>
    <message>
        <source>Card: %1</source>
        <translation>Карта: %1</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Метка</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Метка:</translation>
    </message>
    <message>
        <source>File system</source>
        <translation>Файловая система</translation>
    </message>
    <message>
        <source>&amp;File system:</source>
        <translation>&amp;Файловая система:</translation>
    </message>
    <message>
        <source>&amp;Erase the whole card first (slow)</source>
        <translation>Сначала &amp;стереть всю карту (медленно)</translation>
    </message>
    <message>
        <source>Erase the whole card first (slow)</source>
        <translation>Сначала стереть всю карту (медленно)</translation>
    </message>
    <message>
        <source>Erased</source>
        <translation>Стёрто</translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation>Ф&amp;орматировать</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Форматировать</translation>
    </message>
    <message>
        <source>The card cannot be formatted so: %1</source>
        <translation>Карту нельзя так отформатировать: %1</translation>
    </message>
    <message>
        <source>%1 was not formatted: %2</source>
        <translation>%1 не отформатирована: %2</translation>
    </message>
    <message>
        <source>%1 was formatted as %2.</source>
        <translation>%1 отформатирована в %2.</translation>
    </message>
</context>
<context>
    <name>ostra::ui::MainDialog</name>
    <message>
        <source>Write every card put in…</source>
        <translation>Записывать каждую вставленную карту…</translation>
    </message>
    <message>
        <source>Set the clock to now</source>
        <translation>Установить текущее время</translation>
    </message>
    <message>
        <source>Format card…</source>
        <translation>Форматировать карту…</translation>
    </message>
    <message>
        <source>Check card…</source>
        <translation>Проверить карту…</translation>
    </message>
    <message>
        <source>Profile set (*.json)</source>
        <translation>Набор профилей (*.json)</translation>
    </message>
    <message>
        <source>File error: </source>
        <translation>Ошибка файла: </translation>
    </message>
    <message>
        <source>The operation stopped: %1</source>
        <translation>Операция прервана: %1</translation>
    </message>
    <message>
        <source>The profile set was not loaded: </source>
        <translation>Набор профилей не загружен: </translation>
    </message>
    <message>
        <source>Pick the card to format in the drive list first.</source>
        <translation>Сначала выберите в списке дисков карту для форматирования.</translation>
    </message>
    <message>
        <source>Pick the card to check in the drive list first.</source>
        <translation>Сначала выберите в списке дисков карту для проверки.</translation>
    </message>
    <message>
        <source>The card cannot be checked: %1</source>
        <translation>Карту нельзя проверить: %1</translation>
    </message>
    <message>
        <source>The card cannot be formatted: %1</source>
        <translation>Карту нельзя отформатировать: %1</translation>
    </message>
</context>
<context>
    <name>ostra::ui::ProfilePage</name>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
</context>
<context>
    <name>ostra::ui::TemplateWidgets</name>
    <message>
        <source>Profiles</source>
        <translation>Профили</translation>
    </message>
    <message>
        <source>Card drive</source>
        <translation>Диск карты</translation>
    </message>
    <message>
        <source>Write progress</source>
        <translation>Ход записи</translation>
    </message>
    <message>
        <source>Recorder clock time</source>
        <translation>Время часов регистратора</translation>
    </message>
    <message>
        <source>Time correction, seconds</source>
        <translation>Поправка времени, секунды</translation>
    </message>
    <message>
        <source>Recorder clock date</source>
        <translation>Дата часов регистратора</translation>
    </message>
    <message>
        <source>Correction minus</source>
        <translation>Поправка со знаком минус</translation>
    </message>
    <message>
        <source>Motion sensitivity</source>
        <translation>Чувствительность к движению</translation>
    </message>
    <message>
        <source>Write time, seconds</source>
        <translation>Время записи, секунды</translation>
    </message>
</context>
<context>
    <name>profile</name>
    <message>
        <source>is not a member here</source>
        <translation>здесь не допускается</translation>
    </message>
    <message>
        <source>must be a string</source>
        <translation>должно быть строкой</translation>
    </message>
    <message>
        <source>%1 is not a whole number from -2147483648 to 2147483647</source>
        <translation>%1 — не целое число от -2147483648 до 2147483647</translation>
    </message>
    <message>
        <source>must be a whole number from -2147483648 to 2147483647</source>
        <translation>должно быть целым числом от -2147483648 до 2147483647</translation>
    </message>
    <message>
        <source>must be an object</source>
        <translation>должно быть объектом</translation>
    </message>
    <message>
        <source>the member %1 is missing</source>
        <translation>нет члена %1</translation>
    </message>
    <message>
        <source>%1 is not one of "Quality", "High", "Low" or {"word": N, "group": N}</source>
        <translation>%1 — не одно из "Quality", "High", "Low" или {"word": N, "group": N}</translation>
    </message>
    <message>
        <source>%1 is not one of true, false or {"word": N}</source>
        <translation>%1 — не одно из true, false или {"word": N}</translation>
    </message>
    <message>
        <source>%1 is not one of %2 or {"word": N}</source>
        <translation>%1 — не одно из %2 или {"word": N}</translation>
    </message>
    <message>
        <source>the document must be an object with the member profiles</source>
        <translation>документ должен быть объектом с членом profiles</translation>
    </message>
    <message>
        <source>must be a list of %1 profiles</source>
        <translation>должно быть списком из %1 профилей</translation>
    </message>
    <message>
        <source>there must be %1 profiles, not %2</source>
        <translation>профилей должно быть %1, а не %2</translation>
    </message>
    <message>
        <source>line %1: %2; the document is not JSON</source>
        <translation>строка %1: %2; документ — не JSON</translation>
    </message>
</context>
<context>
    <name>system</name>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 и ещё %2</translation>
    </message>
    <message>
        <source>you may not eject this card here (the system says: %1).
Eject it from the file manager or the desktop's disk menu, which can ask for a password, before you pull it out.</source>
        <translation>здесь вам нельзя извлечь эту карту (система сообщает: %1).
Извлеките её через файловый менеджер или меню дисков рабочего стола, которые могут запросить пароль, прежде чем вынуть её.</translation>
    </message>
    <message>
        <source>another program still uses it (the system says: %1).
Close anything that uses the card, then eject it with the system's own command before you pull it out.</source>
        <translation>её ещё использует другая программа (система сообщает: %1).
Закройте всё, что использует карту, затем извлеките её средствами системы, прежде чем вынуть.</translation>
    </message>
    <message>
        <source>it is in use by %1.
Close these programs (or leave the card's folders in them), then eject the card with the system's own command before you pull it out.</source>
        <translation>её используют: %1.
Закройте эти программы (или выйдите в них из папок карты), затем извлеките карту средствами системы, прежде чем вынуть её.</translation>
    </message>
    <message>
        <source>%1.
Unmount the card with the system's own command before you pull it out.</source>
        <translation>%1.
Отключите карту средствами системы, прежде чем вынуть её.</translation>
    </message>
    <message>
        <source>%1.
Eject it with the system's own command before you pull it out.</source>
        <translation>%1.
Извлеките её средствами системы, прежде чем вынуть.</translation>
    </message>
    <message>
        <source>The card was written, but it could not be ejected: %1</source>
        <translation>Карта записана, но извлечь её не удалось: %1</translation>
    </message>
    <message>
        <source>it is being written by another program; try again when that has finished</source>
        <translation>в него сейчас пишет другая программа; повторите, когда она закончит</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 ТБ</translation>
    </message>
    <message>
        <source>the card's new layout</source>
        <translation>новую разметку карты</translation>
    </message>
    <message>
        <source>the card again</source>
        <translation>карту заново</translation>
    </message>
    <message>
        <source>the card's new volume</source>
        <translation>новый том карты</translation>
    </message>
    <message>
        <source>the card's volume</source>
        <translation>том карты</translation>
    </message>
    <message>
        <source>the card is no longer there</source>
        <translation>карты больше нет</translation>
    </message>
    <message>
        <source>the system was not asked to read %1: %2</source>
        <translation>системе не удалось поручить прочитать %1: %2</translation>
    </message>
    <message>
        <source>the system has not shown %1 yet; take the card out and put it back in to use it</source>
        <translation>система ещё не показала %1; выньте карту и вставьте её снова, чтобы ею пользоваться</translation>
    </message>
    <message>
        <source>the system did not mount %1: %2</source>
        <translation>система не подключила %1: %2</translation>
    </message>
    <message>
        <source>Windows was not told to read %1 (%2); take the card out and put it back in to use it</source>
        <translation>Windows не получила указания прочитать %1 (%2); выньте карту и вставьте её снова, чтобы ею пользоваться</translation>
    </message>
    <message>
        <source>access at byte %1 of %2 bytes is not whole sectors of %3 bytes</source>
        <translation>обращение с байта %1 на %2 байт — не целое число секторов по %3 байт</translation>
    </message>
    <message>
        <source>access at byte %1 of %2 bytes lies past its end (%3 bytes)</source>
        <translation>обращение с байта %1 на %2 байт выходит за его конец (%3 байт)</translation>
    </message>
    <message>
        <source>its length of %1 bytes is not whole sectors of %2 bytes</source>
        <translation>его длина %1 байт — не целое число секторов по %2 байт</translation>
    </message>
    <message>
        <source>a sector of %1 bytes is not a power of two</source>
        <translation>сектор в %1 байт — не степень двойки</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>не обычный файл</translation>
    </message>
    <message>
        <source>the file ends before byte %1</source>
        <translation>файл кончается раньше байта %1</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>это не файл</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 или %2</translation>
    </message>
    <message>
        <source>there is no such folder</source>
        <translation>такой папки нет</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>это не папка</translation>
    </message>
    <message>
        <source>it cannot be read (%1)</source>
        <translation>её не удаётся прочитать (%1)</translation>
    </message>
    <message>
        <source>The folder for the recorder's files cannot be used: %1: %2.</source>
        <translation>Папку для файлов регистратора нельзя использовать: %1: %2.</translation>
    </message>
    <message>
        <source>There is no per-user folder for the recorder's files (%1). Name the folder that holds them, or start from that folder (one that holds %2).</source>
        <translation>Нет папки пользователя для файлов регистратора (%1). Укажите папку, где они лежат, или запустите программу из этой папки (в ней есть %2).</translation>
    </message>
    <message>
        <source>neither XDG_DATA_HOME nor HOME is set to a full path</source>
        <translation>ни XDG_DATA_HOME, ни HOME не содержат полного пути</translation>
    </message>
    <message>
        <source>LOCALAPPDATA is not set to a full path</source>
        <translation>LOCALAPPDATA не содержит полного пути</translation>
    </message>
    <message>
        <source>%1 is not checked: %2</source>
        <translation>%1 не проверена: %2</translation>
    </message>
    <message>
        <source>%1 is not formatted: %2</source>
        <translation>%1 не отформатирована: %2</translation>
    </message>
    <message>
        <source>the system shows no disk behind it</source>
        <translation>система не видит за ней диска</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 и %2</translation>
    </message>
    <message>
        <source>it is not a card or stick (only removable disks and those on a USB or SD bus are formatted)</source>
        <translation>это не карта и не флешка (форматируются только съёмные диски и диски на шине USB или SD)</translation>
    </message>
    <message>
        <source>it holds the system's own %1</source>
        <translation>на ней собственный %1 системы</translation>
    </message>
    <message>
        <source>the system swaps to it (%1)</source>
        <translation>система использует её для подкачки (%1)</translation>
    </message>
    <message>
        <source>it is part of %1 (an encrypted, LVM or RAID volume built on it)</source>
        <translation>она входит в %1 (зашифрованный том, том LVM или RAID на её основе)</translation>
    </message>
    <message>
        <source>the card is no longer there (taken out?): %1</source>
        <translation>карты больше нет (её вынули?): %1</translation>
    </message>
    <message>
        <source>the card is read-only (is its write-protect switch on?): %1</source>
        <translation>карта только для чтения (включён переключатель защиты от записи?): %1</translation>
    </message>
    <message>
        <source>another program has the card open: %1</source>
        <translation>карту открыла другая программа: %1</translation>
    </message>
    <message>
        <source>the card ended at byte %1, before its size of %2</source>
        <translation>карта кончилась на байте %1, раньше своего размера %2</translation>
    </message>
    <message>
        <source>%1 is in use (the system says: %2). Close what uses the card (or leave its folders), then try again.</source>
        <translation>%1 используется (система сообщает: %2). Закройте то, что использует карту (или выйдите из её папок), и попробуйте снова.</translation>
    </message>
    <message>
        <source>%1 is in use by %2 (the system says: %3). Close what uses the card (or leave its folders), then try again.</source>
        <translation>%1 использует %2 (система сообщает: %3). Закройте то, что использует карту (или выйдите из её папок), и попробуйте снова.</translation>
    </message>
    <message>
        <source>%1 may not be unmounted by you here (the system says: %2)</source>
        <translation>здесь вам нельзя отключить %1 (система сообщает: %2)</translation>
    </message>
    <message>
        <source>%1 could not be unmounted: %2</source>
        <translation>не удалось отключить %1: %2</translation>
    </message>
    <message>
        <source>%1 is neither a card's device nor the folder a card is mounted at</source>
        <translation>%1 — ни устройство карты, ни папка, к которой подключена карта</translation>
    </message>
    <message>
        <source>the disk service does not answer for it (%1)</source>
        <translation>служба дисков не отвечает о ней (%1)</translation>
    </message>
    <message>
        <source>the system counts it as one of its own disks</source>
        <translation>система считает её одним из своих дисков</translation>
    </message>
    <message>
        <source>the card is read-only (is its write-protect switch on?)</source>
        <translation>карта только для чтения (включён переключатель защиты от записи?)</translation>
    </message>
    <message>
        <source>the card is empty or gone (no size)</source>
        <translation>карта пуста или пропала (нет размера)</translation>
    </message>
    <message>
        <source>it is no longer a disk</source>
        <translation>это больше не диск</translation>
    </message>
    <message>
        <source>%1 is no longer the card that was chosen</source>
        <translation>%1 — уже не та карта, что была выбрана</translation>
    </message>
    <message>
        <source>you may not write the card here (the system says: %1)</source>
        <translation>здесь вам нельзя записывать карту (система сообщает: %1)</translation>
    </message>
    <message>
        <source>%1 (the system says: %2)</source>
        <translation>%1 (система сообщает: %2)</translation>
    </message>
    <message>
        <source>the card in the reader is no longer the one that was asked about (its size changed)</source>
        <translation>в устройстве чтения уже не та карта, о которой шла речь (её размер изменился)</translation>
    </message>
    <message>
        <source>writing a whole card takes an administrator: run ostra-card as administrator (%1)</source>
        <translation>для записи всей карты нужны права администратора: запустите ostra-card от имени администратора (%1)</translation>
    </message>
    <message>
        <source>another program uses the card: %1</source>
        <translation>карту использует другая программа: %1</translation>
    </message>
    <message>
        <source>the card ended before its size of %1 bytes</source>
        <translation>карта кончилась раньше своего размера %1 байт</translation>
    </message>
    <message>
        <source>it is not a removable drive</source>
        <translation>это не съёмный диск</translation>
    </message>
    <message>
        <source>%1 is neither a card's drive (E:) nor a disk (%2N)</source>
        <translation>%1 — ни диск карты (E:), ни физический диск (%2N)</translation>
    </message>
    <message>
        <source>Windows shows no single disk behind it</source>
        <translation>Windows не видит за ним единственного диска</translation>
    </message>
    <message>
        <source>it is not a card or stick (only removable disks and those on a USB or SD bus are taken for cards)</source>
        <translation>это не карта и не флешка (картами считаются только съёмные диски и диски на шине USB или SD)</translation>
    </message>
    <message>
        <source>it holds the system's drive %1:</source>
        <translation>на ней системный диск %1:</translation>
    </message>
    <message>
        <source>%1: is in use by another program; close what uses the card, then try again (%2)</source>
        <translation>%1: используется другой программой; закройте то, что использует карту, и попробуйте снова (%2)</translation>
    </message>
    <message>
        <source>%1: could not be dismounted: %2</source>
        <translation>не удалось отключить том %1: %2</translation>
    </message>
</context>
</TS>