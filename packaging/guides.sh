#!/bin/bash
# Makes the texts of the Windows zip, as Notepad shows them, in DOCDIR, the
# installed tree's folder of texts: the guides (README.md, README.pl.md)
# as plain text, README.txt and CZYTAJ.txt, and the changelog of what a
# user of the zip meets as CHANGELOG.txt; the licence, the notices
# (THIRD-PARTY-NOTICES, where there are any) and the sample maze with
# CR LF line ends, the licence and the notices as .txt.  The Markdown files
# are taken out.
#
# usage: guides.sh DOCDIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: guides.sh DOCDIR" >&2 && exit 2; }
doc=$1
export LC_ALL=C

# Markdown on standard input as plain text: no backticks or emphasis,
# links as their text and address, headings underlined, each level its own
# way; indented blocks stay as they are.  What Markdown marks as code (a
# command, a prompt, a file name, a character shown alone) goes between the
# marks $1 and $2, so that the reader of the plain text still tells it
# from the sentence around it: a command from a word, a prompt from the
# full stop after it, a lone `X` from a stray letter.  Paragraphs and list
# items are filled anew to 76 columns, since what the marks and the
# markup take or give back leaves the source's lines ragged; a
# one-letter word stays with the word after it, and a dash with the word
# before it, as Polish typesetting has them.
plain_text() {
	local LC_ALL=C.UTF-8 line marks title underline text='' first='' next='' in_code=false blank=true
	# fill_paragraph keeps what stands between the marks on one line.
	local open=$1 close=$2
	sed -E -e "/^    /!s/\`([^\`]+)\`/$1\\1$2/g" \
		-e '/^    /!{s/\[([^]]*)\]\(([^)]*)\)/\1 (\2)/g; s/`//g; s/\*\*//g}' | {
		while IFS= read -r line || [ -n "$line" ]; do
			if [ -z "$line" ]; then
				fill_paragraph "$text" "$first" "$next"
				text=
				printf '\n'
				blank=true
				continue
			fi
			if [[ $line == "    "* ]] && { $blank || $in_code; }; then
				fill_paragraph "$text" "$first" "$next"
				text=
				printf '%s\n' "$line"
				in_code=true blank=false
				continue
			fi
			in_code=false blank=false
			if [[ $line =~ ^(#+)\ (.*)$ ]]; then
				marks=${BASH_REMATCH[1]} title=${BASH_REMATCH[2]}
				fill_paragraph "$text" "$first" "$next"
				text=
				printf -v underline '%*s' ${#title} ''
				case ${#marks} in
				1) printf '%s\n%s\n%s\n' "${underline// /=}" "$title" "${underline// /=}" ;;
				2) printf '%s\n%s\n' "$title" "${underline// /=}" ;;
				3) printf '%s\n%s\n' "$title" "${underline// /-}" ;;
				*) printf '%s\n%s\n' "$title" "${underline// /.}" ;;
				esac
			elif [[ $line =~ ^(\ *)([-*]|[0-9]+\.)\ +(.*)$ ]]; then
				marks="${BASH_REMATCH[1]}${BASH_REMATCH[2]} " title=${BASH_REMATCH[3]}
				fill_paragraph "$text" "$first" "$next"
				first=$marks text=$title
				printf -v next '%*s' ${#first} ''
			elif [ -z "$text" ]; then
				next=${line%%[! ]*} first=${line%%[! ]*}
				text=${line#"$first"}
			else
				text+=" ${line#"${line%%[! ]*}"}"
			fi
		done
		fill_paragraph "$text" "$first" "$next"
	}
}

# Prints the words of $1 in lines of at most 76 columns, the first line
# after $2 and the others after $3.  Words between plain_text's marks
# $open and $close stay on one line.  A dash and a menu path's ">" stay on
# the line of the word before them, and a one-letter word, alone or right
# after "(" or „, stays with the next word, as Polish typesetting keeps
# "w", "z", "i" off the end of a line.
fill_paragraph() {
	local words=() units=() word out=$2 line_len n last opens closes
	local one_letter='(^| )(\(|„)?[[:alpha:]]$'
	[ -n "$1" ] || return 0
	read -r -a words <<<"$1"
	for word in "${words[@]}"; do
		n=${#units[@]}
		if [ "$n" -gt 0 ]; then
			last=${units[n - 1]}
			opens=${last//[!$open]/} closes=${last//[!$close]/}
			if [ "$word" = – ] || [ "$word" = '>' ] || [[ $last =~ $one_letter ]] ||
				{ [ "$open" = "$close" ] && [ $((${#opens} % 2)) -eq 1 ]; } ||
				{ [ "$open" != "$close" ] && [ ${#opens} -gt ${#closes} ]; }; then
				units[n - 1]+=" $word"
				continue
			fi
		fi
		units+=("$word")
	done
	line_len=${#2}
	local start=true
	for word in "${units[@]}"; do
		if $start; then
			out+=$word
			line_len=$((${#2} + ${#word}))
			start=false
		elif [ $((line_len + 1 + ${#word})) -le 76 ]; then
			out+=" $word"
			line_len=$((line_len + 1 + ${#word}))
		else
			out+=$'\n'"$3$word"
			line_len=$((${#3} + ${#word}))
		fi
	done
	printf '%s\n' "$out"
}

# Standard input as Notepad opens it on a double-click: CR LF line ends,
# and a byte order mark before UTF-8 text, so that every Notepad reads it
# right.
windows_text() {
	local text
	text=$(cat && echo .)
	if LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$text"; then
		printf '\357\273\277'
	fi
	printf '%s' "${text%.}" | sed 's/$/\r/'
}

# Plain text for Notepad, each file under the name the guides give it.
# What the reader types goes between marks no keyboard types, which
# the guides' first lines name: the quotation marks are the ones typed.
plain_text « » <"$doc/README.md" | windows_text >"$doc/README.txt"
plain_text « » <"$doc/README.pl.md" | windows_text >"$doc/CZYTAJ.txt"
# The changelog of what a user of the zip meets: no notes to builders,
# nor what changed on Linux alone.
awk '/^### / { skip = ($0 == "### For builders" || $0 == "### On Linux"); if (skip) next }
	/^## / { skip = 0 } !skip' "$doc/CHANGELOG.md" | cat -s | plain_text '"' '"' | windows_text \
	>"$doc/CHANGELOG.txt"
rm "$doc/README.md" "$doc/README.pl.md" "$doc/CHANGELOG.md"
for file in LICENSE THIRD-PARTY-NOTICES; do
	[ -f "$doc/$file" ] || continue
	windows_text <"$doc/$file" >"$doc/$file.txt"
	rm "$doc/$file"
done
windows_text <"$doc/labirynt.txt" >"$doc/labirynt.txt.new" && mv "$doc/labirynt.txt.new" "$doc/labirynt.txt"
