grammar DTS;

dts : VERSION pair EOF ;
dic : '{' pair* '}' ;
pair : KEY EQ value SEMICOLON
     | KEY EQ array SEMICOLON
     | KEY dic SEMICOLON
     ;
array : value (',' value)+ ;
value : STRING | NUMBER2 | ARR | NUMBER ;

STRING : '"' (ESC | SAFECODEPOINT)* '"' ;
NUMBER2 : '<' (ESC | SAFECODEPOINT)* '>' ;
ARR : '[' (ESC | SAFECODEPOINT)* ']' ;
KEY : [,\-/0-9@A-Z_a-z]+ ;
fragment ESC : '\\' (["/\\bfnrt] | UNICODE) ;
fragment UNICODE : 'u' HEX HEX HEX HEX ;
fragment HEX : [0-9A-Fa-f] ;
fragment SAFECODEPOINT : ~ ["\\\u0000-\u001F] ;
NUMBER : '-'? INT ('.' [0-9]+)? EXP? ;
fragment INT : '0' | [1-9] [0-9]* ;
fragment EXP : [Ee] [+\-]? INT ;
WS : [\t\n\r ]+ -> skip ;
EQ : '=' ;
SEMICOLON : ';' ;
ROOT : '/' ;
VERSION : '/dts-v1/' SEMICOLON ;
